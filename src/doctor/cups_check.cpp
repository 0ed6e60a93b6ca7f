/*
 * Finds out why a CUPS queue would not print by running lpstat and parsing its text. The
 * CupsListings constructor lists the queues, their devices and the scheduler; listDetails() then
 * stores four listings cut up by queue, and check() turns one queue's lines into findings without
 * running anything more. listDetails() must therefore come before check(), or there are no lines
 * to judge the queue by. Scheduler trouble or a missing queue ends check() with a single finding;
 * otherwise it gives four, in the order state, acceptance, jobs, driver.
 */
#include "doctor/cups_check.h"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "base/format.h"
#include "base/strings.h"
#include "printers/cups.h"
#include "printers/run_tool.h"

namespace doctor {
namespace {

const char* const kScheduler = "планировщик печати CUPS";
const char* const kQueue = "очередь CUPS";
const char* const kAccepting = "приём заданий";
const char* const kJobs = "задания в очереди";
const char* const kDriver = "драйвер очереди";

const char* const kChooseListed = "Выберите в агенте принтер из списка или добавьте очередь заново";

// A job waiting longer than this is stuck, not just printing.
constexpr auto kStuckAfter = std::chrono::seconds(60);

// Evidence for a finding: the first line that has text, trimmed, or "" when the text is blank.
std::string firstLine(std::string_view text) {
    auto lines = base::split(base::trimSpace(text), "\n");
    return lines.empty() ? "" : std::string(base::trimSpace(lines[0]));
}

// Of the four checks on a queue, this is the one that warns when its listing failed; the other
// three pass and keep the error text as evidence, so one broken lpstat does not raise four alarms.
Finding enabled(std::string_view id, std::string_view queue, const CupsListings::ByQueue& states) {
    const std::string q(queue);
    if (states.error)
        return warning(std::string(id), kQueue, "Не удалось узнать состояние очереди: " + states.error.text(),
                       "Откройте «Настройки» → «Принтеры» и проверьте принтер", states.error.text());
    const std::string text = states.of(queue);
    printers::QueueState state = printers::printerState(text);
    if (!state.stopped) return passed(std::string(id), kQueue, firstLine(text));
    const std::string why = state.reasons.empty() ? "" : ": " + state.reasons;
    return fault(std::string(id), kQueue, base::format("Очередь %q остановлена%s", q, why),
                 base::format("Устраните причину и включите очередь: cupsenable %s", q), firstLine(text));
}

// A queue absent from the listing gives empty text, which parseAcceptance() reads as accepting.
Finding accepting(std::string_view id, std::string_view queue, const CupsListings::ByQueue& acceptance) {
    const std::string q(queue);
    if (acceptance.error) return passed(std::string(id), kAccepting, acceptance.error.text());
    const std::string text = acceptance.of(queue);
    Acceptance a = parseAcceptance(text);
    if (a.accepting) return passed(std::string(id), kAccepting, firstLine(text));
    const std::string why = a.reason.empty() ? "" : ": " + a.reason;
    return fault(std::string(id), kAccepting, base::format("Очередь %q не принимает задания%s", q, why),
                 base::format("Разрешите приём заданий: cupsaccept %s", q), firstLine(text));
}

// Rounds down to one unit: 45 seconds gives "45 с", 119 minutes "119 мин", and 150 minutes "2 ч".
// Minutes run up to 119 so that an age under two hours stays precise.
std::string ageText(base::Duration age) {
    auto minutes = std::chrono::duration_cast<std::chrono::minutes>(age).count();
    if (minutes < 1)
        return base::format("%d с", std::chrono::duration_cast<std::chrono::seconds>(age).count());
    if (minutes < 120) return base::format("%d мин", minutes);
    return base::format("%d ч", minutes / 60);
}

Finding pendingJobs(std::string_view id, std::string_view queue, const CupsListings::ByQueue& listed) {
    const std::string q(queue);
    if (listed.error) return passed(std::string(id), kJobs, listed.error.text());
    PendingJobs jobs = parsePendingJobs(listed.of(queue));
    if (jobs.count == 0) return passed(std::string(id), kJobs, "незавершённых заданий нет");
    // When no job line had a readable date the age is taken as zero, so the finding stays a
    // warning and never becomes a fault.
    const base::Duration age = jobs.oldest ? base::now() - *jobs.oldest : base::Duration::zero();
    const std::string what = base::format("В очереди %q не напечатано заданий: %d, самое старое ждёт %s", q,
                                          jobs.count, ageText(age));
    const std::string fix = base::format(
        "Проверьте, что принтер включён, подключён и в нём есть этикетки; снять задания: cancel -a %s", q);
    // The limit itself is already a fault: 59 seconds warns, 60 does not.
    if (age < kStuckAfter) return warning(std::string(id), kJobs, what, fix, jobs.oldestLine);
    return fault(std::string(id), kJobs, what, fix, jobs.oldestLine);
}

// A queue with a PPD (a driver, or a driverless model) filters what it gets;
// label bytes then reach the printer rasterised, not as TSPL or ZPL.
Finding driver(std::string_view id, std::string_view queue, const CupsListings::ByQueue& described,
               const std::map<std::string, std::string>& devices) {
    const std::string q(queue);
    if (described.error) return passed(std::string(id), kDriver, described.error.text());
    const std::string line = driverLine(described.of(queue));
    if (line.empty()) return passed(std::string(id), kDriver, "очередь без драйвера (raw)");
    // The device is only needed for the suggested command. If it was not listed, a placeholder
    // word stands where the URI would go.
    auto uri = devices.find(q);
    return warning(std::string(id), kDriver,
                   base::format("У очереди %q есть драйвер: принтер этикеток может получить картинку вместо "
                                "команд TSPL/ZPL",
                                q),
                   base::format("Создайте очередь без драйвера для того же принтера и выберите её в агенте: "
                                "sudo lpadmin -p %s_raw -E -v %s",
                                q, uri == devices.end() ? "URI-устройства" : uri->second),
                   line);
}

// The listing's arguments, for every queue or for the one given.
std::vector<std::string> forQueue(std::vector<std::string> args, const std::optional<std::string>& queue) {
    // The name goes last so that it becomes the argument of the final -p, -a or -o.
    if (queue) args.push_back(*queue);
    return args;
}

// A failed run keeps its error and leaves the lines empty, so readers must test the error before
// they take "" to mean that nothing was listed.
CupsListings::ByQueue byQueue(const printers::ToolOutput& run, ListingKind kind) {
    CupsListings::ByQueue out;
    out.error = run.error;
    if (!run.error) out.lines = linesByQueue(run.out, kind);
    return out;
}

// The queue a line of a listing opens, "" for a line inside one.
std::string_view queueOfLine(std::string_view line, ListingKind kind) {
    // Indented lines continue the entry above them, such as a reason or an "Interface:" line.
    if (line.empty() || line.starts_with(' ') || line.starts_with('\t')) return "";
    std::string_view word = line;
    if (kind == ListingKind::Printers) {
        if (!word.starts_with("printer ")) return "";
        word.remove_prefix(8);
    }
    word = word.substr(0, word.find_first_of(" \t"));
    if (kind == ListingKind::Jobs) {
        // Cut at the last dash, since queue names may contain dashes themselves: "Label-9-17" is
        // job 17 of "Label-9". A word without a dash is no request ID and opens nothing.
        const size_t dash = word.rfind('-');
        word = dash == std::string_view::npos ? std::string_view() : word.substr(0, dash);
    }
    return word;
}

// Reads the local time that ends a job line; none when there are fewer than five fields or they do
// not parse, as with a 12-hour clock.
std::optional<base::TimePoint> parseJobTime(const std::vector<std::string>& fields) {
    if (fields.size() < 5) return std::nullopt;
    std::string text;
    // The date is counted from the end: weekday, month, day, time and year. In a line of eight
    // fields these are fields 3 to 7, whatever stands before them.
    for (size_t i = fields.size() - 5; i < fields.size(); ++i) text += fields[i] + " ";
    std::tm tm{};
    if (!::strptime(text.c_str(), "%a %b %d %H:%M:%S %Y", &tm)) return std::nullopt;
    // Lets mktime work out whether daylight saving applied at that time; the zero left by tm{}
    // would claim that it did not and shift summer jobs by an hour.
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
        // Indentation is tested on the raw line because trimming has removed it from the other.
        // Only lines that start at the left margin are jobs.
        if (line.empty() || raw.starts_with(" ") || raw.starts_with("\t")) continue;
        std::vector<std::string> fields;
        // Columns are padded with runs of spaces, which split into empty pieces; keeping them
        // would upset the count of the last five fields.
        for (const auto& f : base::split(line, " "))
            if (!f.empty()) fields.push_back(f);
        ++jobs.count;
        auto at = parseJobTime(fields);
        // Strictly earlier, so of two jobs with the same time the first listed stays as evidence.
        if (at && (!jobs.oldest || *at < *jobs.oldest)) {
            jobs.oldest = at;
            jobs.oldestLine = std::string(line);
        }
        // Until a date has been read, the first job line serves as evidence. A later line with a
        // readable date replaces it, since oldest is still unset.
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

// Starts from accepting and changes only on a "not accepting requests" line, so empty text counts
// as accepting.
Acceptance parseAcceptance(std::string_view listing) {
    Acceptance a;
    auto lines = base::split(listing, "\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(" not accepting requests") == std::string::npos) continue;
        a.accepting = false;
        // The reason is on the next line if that one is indented: "\tNo labels" gives "No labels".
        // An unindented line belongs to another queue and must not be taken for a reason.
        if (i + 1 < lines.size() && (lines[i + 1].starts_with("\t") || lines[i + 1].starts_with(" ")))
            a.reason = std::string(base::trimSpace(lines[i + 1]));
    }
    return a;
}

std::map<std::string, std::string, std::less<>> linesByQueue(std::string_view listing, ListingKind kind) {
    std::map<std::string, std::string, std::less<>> out;
    // Points at the text of the queue being read. Pointers to std::map values stay valid while
    // other keys are inserted, so this one survives new queues.
    std::string* current = nullptr;
    for (const auto& line : base::split(listing, "\n")) {
        const std::string_view opens = queueOfLine(line, kind);
        if (!opens.empty())
            current = &out[std::string(opens)];
        else if (!line.empty() && !line.starts_with(' ') && !line.starts_with('\t'))
            current = nullptr;
        // Lines before the first queue, or after an unindented line that names none, are dropped.
        // Several jobs of one queue all append to the same text.
        if (current) *current += line + "\n";
    }
    return out;
}

// An unknown queue gives "", the same as a queue with no lines; check() has already looked for the
// name in the queue list.
std::string CupsListings::ByQueue::of(std::string_view queue) const {
    auto it = lines.find(queue);
    return it == lines.end() ? "" : it->second;
}

CupsListings::CupsListings() {
    // The devices are asked for only when the queues could be listed. If that second run fails,
    // the map stays empty and the queues are still examined.
    m_queues = printers::cupsListing({"-e"});
    if (!m_queues.error) {
        m_listed = printers::parseQueues(m_queues.out);
        // check() finds names here by binary search, which needs this order.
        std::sort(m_listed.begin(), m_listed.end());
        if (auto devices = printers::cupsListing({"-v"}); !devices.error)
            m_devices = printers::parseDevices(devices.out);
    }
    // lpstat answers "scheduler is running" or "scheduler is not running",
    // and exits 0 either way.
    m_scheduler = printers::cupsListing({"-r"});
}

void CupsListings::listDetails(std::optional<std::string_view> queue) {
    // check() stops on the same two conditions before it reads the details, so they can stay
    // empty. The second one also keeps an implausible name off the lpstat command line.
    if (schedulerFault("", true)) return;
    if (queue && !printers::plausibleQueueName(*queue)) return;
    const std::optional<std::string> q = queue ? std::optional<std::string>(*queue) : std::nullopt;
    m_states = byQueue(printers::cupsListing(forQueue({"-p"}, q)), ListingKind::Printers);
    m_acceptance = byQueue(printers::cupsListing(forQueue({"-a"}, q)), ListingKind::Acceptance);
    m_jobs = byQueue(printers::cupsListing(forQueue({"-W", "not-completed", "-o"}, q)), ListingKind::Jobs);
    m_long = byQueue(printers::cupsListing(forQueue({"-l", "-p"}, q)), ListingKind::Printers);
}

std::vector<printers::PrinterInfo> CupsListings::printers() const {
    if (m_queues.error) return {};
    return printers::cupsPrinters(m_queues.out, m_devices);
}

// None when the scheduler runs. asFault false lowers a hung or stopped scheduler to a warning, for
// callers that are not asking about a particular queue.
std::optional<Finding> CupsListings::schedulerFault(std::string_view id, bool asFault) const {
    const printers::ToolOutput& r = m_scheduler;
    // A run that timed out carries an error as well, so this test must come first; otherwise a
    // hung scheduler would be reported as tools that do not start.
    if (r.timedOut) {
        Finding f = fault(std::string(id), kScheduler, "Планировщик печати CUPS не отвечает",
                          "Перезапустите его: sudo systemctl restart cups", r.error.text());
        if (!asFault) f.verdict = Verdict::Warning;
        return f;
    }
    // asFault is deliberately not applied here: schedulerDown() recognises this case by its
    // verdict still being a fault.
    if (r.error)
        return fault(std::string(id), kScheduler, "Программы CUPS не запускаются: " + r.error.text(),
                     "Установите CUPS: sudo apt install cups", r.error.text());
    // The text has to be compared because the exit status does not tell the two answers apart.
    // Anything but this exact answer counts as not running.
    if (base::trimSpace(r.out) == "scheduler is running") return std::nullopt;
    Finding f = fault(std::string(id), kScheduler, "Планировщик печати CUPS не запущен",
                      "Запустите его: sudo systemctl enable --now cups", firstLine(r.out));
    if (!asFault) f.verdict = Verdict::Warning;
    return f;
}

std::optional<Finding> CupsListings::schedulerDown() const {
    auto f = schedulerFault("cups", false);
    // No CUPS tools at all: the computer prints without CUPS.
    if (f && f->verdict == Verdict::Fault) return std::nullopt;
    return f;
}

std::vector<Finding> CupsListings::check(std::string_view queue) const {
    const std::string id = "cups:" + std::string(queue);
    if (auto down = schedulerFault(id, true)) return {*down};
    if (!printers::plausibleQueueName(queue))
        return {fault(id, kQueue, printers::goneQueue(queue).text(), kChooseListed, "")};
    // If the queue list itself failed, a missing name proves nothing, so the check goes on and the
    // detail listings speak for themselves.
    if (!m_queues.error && !std::binary_search(m_listed.begin(), m_listed.end(), queue))
        return {fault(id, kQueue, printers::goneQueue(queue).text(), kChooseListed,
                      "lpstat -e: очереди нет в списке")};
    return {enabled(id, queue, m_states), accepting(id, queue, m_acceptance), pendingJobs(id, queue, m_jobs),
            driver(id, queue, m_long, m_devices)};
}

// Lists the details of this queue alone, so the cost does not grow with the lines of other queues.
std::vector<Finding> checkCups(std::string_view queue) {
    CupsListings cups;
    cups.listDetails(queue);
    return cups.check(queue);
}

}  // namespace doctor
