#include "doctor/cups_check.h"

#include <time.h>

#include <chrono>

#include "base/format.h"
#include "base/strings.h"
#include "printers/cups.h"
#include "printers/run_tool.h"

namespace doctor {
namespace {

using printers::runTool;
using printers::ToolOutput;

const char* const kScheduler = "планировщик печати CUPS";
const char* const kQueue = "очередь CUPS";
const char* const kAccepting = "приём заданий";
const char* const kJobs = "задания в очереди";
const char* const kDriver = "драйвер очереди";

const char* const kChooseListed = "Выберите в агенте принтер из списка или добавьте очередь заново";

// A job waiting longer than this is stuck, not just printing.
constexpr auto kStuckAfter = std::chrono::seconds(60);

std::string firstLine(std::string_view text) {
    auto lines = base::split(base::trimSpace(text), "\n");
    return lines.empty() ? "" : std::string(base::trimSpace(lines[0]));
}

// lpstat answers "scheduler is running" or "scheduler is not running", and
// exits 0 either way.
std::optional<Finding> schedulerFault(std::string_view id, bool asFault) {
    ToolOutput r = runTool(std::nullopt, "lpstat", {"-r"});
    if (r.error)
        return fault(std::string(id), kScheduler, "Программы CUPS не запускаются: " + r.error.text(),
                     "Установите CUPS: sudo apt install cups", r.error.text());
    if (base::trimSpace(r.out) == "scheduler is running") return std::nullopt;
    Finding f = fault(std::string(id), kScheduler, "Планировщик печати CUPS не запущен",
                      "Запустите его: sudo systemctl enable --now cups", firstLine(r.out));
    if (!asFault) f.verdict = Verdict::Warning;
    return f;
}

std::optional<Finding> queueGone(std::string_view id, std::string_view queue) {
    ToolOutput r = runTool(std::nullopt, "lpstat", {"-e"});
    if (r.error) return std::nullopt;
    for (const auto& name : printers::parseQueues(r.out))
        if (name == queue) return std::nullopt;
    return fault(std::string(id), kQueue, printers::goneQueue(queue).text(), kChooseListed,
                 "lpstat -e: очереди нет в списке");
}

Finding enabled(std::string_view id, std::string_view queue) {
    const std::string q(queue);
    ToolOutput r = runTool(std::nullopt, "lpstat", {"-p", q});
    if (r.error)
        return warning(std::string(id), kQueue, "Не удалось узнать состояние очереди: " + r.error.text(),
                       "Откройте «Настройки» → «Принтеры» и проверьте принтер", r.error.text());
    printers::QueueState state = printers::printerState(r.out);
    if (!state.stopped) return passed(std::string(id), kQueue, firstLine(r.out));
    const std::string why = state.reasons.empty() ? "" : ": " + state.reasons;
    return fault(std::string(id), kQueue, base::format("Очередь %q остановлена%s", q, why),
                 base::format("Устраните причину и включите очередь: cupsenable %s", q), firstLine(r.out));
}

Finding accepting(std::string_view id, std::string_view queue) {
    const std::string q(queue);
    ToolOutput r = runTool(std::nullopt, "lpstat", {"-a", q});
    if (r.error) return passed(std::string(id), kAccepting, r.error.text());
    Acceptance a = parseAcceptance(r.out);
    if (a.accepting) return passed(std::string(id), kAccepting, firstLine(r.out));
    const std::string why = a.reason.empty() ? "" : ": " + a.reason;
    return fault(std::string(id), kAccepting, base::format("Очередь %q не принимает задания%s", q, why),
                 base::format("Разрешите приём заданий: cupsaccept %s", q), firstLine(r.out));
}

std::string ageText(base::Duration age) {
    auto minutes = std::chrono::duration_cast<std::chrono::minutes>(age).count();
    if (minutes < 1)
        return base::format("%d с", std::chrono::duration_cast<std::chrono::seconds>(age).count());
    if (minutes < 120) return base::format("%d мин", minutes);
    return base::format("%d ч", minutes / 60);
}

Finding pendingJobs(std::string_view id, std::string_view queue) {
    const std::string q(queue);
    ToolOutput r = runTool(std::nullopt, "lpstat", {"-W", "not-completed", "-o", q});
    if (r.error) return passed(std::string(id), kJobs, r.error.text());
    PendingJobs jobs = parsePendingJobs(r.out);
    if (jobs.count == 0) return passed(std::string(id), kJobs, "незавершённых заданий нет");
    const base::Duration age = jobs.oldest ? base::now() - *jobs.oldest : base::Duration::zero();
    const std::string what = base::format("В очереди %q не напечатано заданий: %d, самое старое ждёт %s", q,
                                          jobs.count, ageText(age));
    const std::string fix = base::format(
        "Проверьте, что принтер включён, подключён и в нём есть этикетки; снять задания: cancel -a %s", q);
    if (age < kStuckAfter) return warning(std::string(id), kJobs, what, fix, jobs.oldestLine);
    return fault(std::string(id), kJobs, what, fix, jobs.oldestLine);
}

// A queue with a PPD (a driver, or a driverless model) filters what it gets;
// label bytes then reach the printer rasterised, not as TSPL or ZPL.
Finding driver(std::string_view id, std::string_view queue) {
    const std::string q(queue);
    ToolOutput r = runTool(std::nullopt, "lpstat", {"-l", "-p", q});
    if (r.error) return passed(std::string(id), kDriver, r.error.text());
    const std::string line = driverLine(r.out);
    if (line.empty()) return passed(std::string(id), kDriver, "очередь без драйвера (raw)");
    ToolOutput devices = runTool(std::nullopt, "lpstat", {"-v", q});
    auto uris = printers::parseDevices(devices.out);
    const std::string uri = uris.count(q) ? uris[q] : "URI-устройства";
    return warning(std::string(id), kDriver,
                   base::format("У очереди %q есть драйвер: принтер этикеток может получить картинку вместо "
                                "команд TSPL/ZPL",
                                q),
                   base::format("Создайте очередь без драйвера для того же принтера и выберите её в агенте: "
                                "sudo lpadmin -p %s_raw -E -v %s",
                                q, uri),
                   line);
}

std::optional<base::TimePoint> parseJobTime(const std::vector<std::string>& fields) {
    if (fields.size() < 5) return std::nullopt;
    std::string text;
    for (size_t i = fields.size() - 5; i < fields.size(); ++i) text += fields[i] + " ";
    std::tm tm{};
    if (!::strptime(text.c_str(), "%a %b %d %H:%M:%S %Y", &tm)) return std::nullopt;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == -1) return std::nullopt;
    return base::Clock::from_time_t(t);
}

}  // namespace

PendingJobs parsePendingJobs(std::string_view listing) {
    PendingJobs jobs;
    for (const auto& raw : base::split(listing, "\n")) {
        std::string_view line = base::trimSpace(raw);
        if (line.empty() || raw.starts_with(" ") || raw.starts_with("\t")) continue;
        std::vector<std::string> fields;
        for (const auto& f : base::split(line, " "))
            if (!f.empty()) fields.push_back(f);
        ++jobs.count;
        auto at = parseJobTime(fields);
        if (at && (!jobs.oldest || *at < *jobs.oldest)) {
            jobs.oldest = at;
            jobs.oldestLine = std::string(line);
        }
        if (jobs.oldestLine.empty()) jobs.oldestLine = std::string(line);
    }
    return jobs;
}

std::string driverLine(std::string_view longListing) {
    for (const auto& raw : base::split(longListing, "\n")) {
        std::string_view line = base::trimSpace(raw);
        if (line.starts_with("Interface: ")) return std::string(line);
    }
    return "";
}

Acceptance parseAcceptance(std::string_view listing) {
    Acceptance a;
    auto lines = base::split(listing, "\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(" not accepting requests") == std::string::npos) continue;
        a.accepting = false;
        if (i + 1 < lines.size() && (lines[i + 1].starts_with("\t") || lines[i + 1].starts_with(" ")))
            a.reason = std::string(base::trimSpace(lines[i + 1]));
    }
    return a;
}

std::optional<Finding> schedulerDown() {
    auto f = schedulerFault("cups", false);
    // No CUPS tools at all: the computer prints without CUPS.
    if (f && f->verdict == Verdict::Fault) return std::nullopt;
    return f;
}

std::vector<Finding> checkCups(std::string_view queue) {
    const std::string id = "cups:" + std::string(queue);
    if (auto down = schedulerFault(id, true)) return {*down};
    if (!printers::plausibleQueueName(queue))
        return {fault(id, kQueue, printers::goneQueue(queue).text(), kChooseListed, "")};
    if (auto gone = queueGone(id, queue)) return {*gone};
    std::vector<Finding> out = {enabled(id, queue), accepting(id, queue), pendingJobs(id, queue)};
    out.push_back(driver(id, queue));
    return out;
}

}  // namespace doctor
