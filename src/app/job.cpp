#include "app/job.h"

#include <mutex>

#include "base/encoding.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/journal.h"
#include "core/server.h"
#include "printers/print.h"
#include "printers/print_lock.h"
#include "render/raw_labels.h"

namespace app {
namespace {

constexpr int kReportAttempts = 5;
// The journal keeps one "ID time" line per job, so an ID must be one short
// word; a refused ID is still reported while its result path stays a
// size every server takes.
constexpr size_t kMaxJobIDBytes = 256;
constexpr size_t kMaxResultPathBytes = 4096;
// How much of a refused ID the log shows.
constexpr int kLoggedIDRunes = 64;

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

struct Outcome {
    base::Error error;
    std::string status;
    int64_t bytes = 0;
    bool handed = false;  // the bytes reached the printer dispatcher
    std::string data;     // the decoded bytes, for counting their labels
};

// The journal line is written as soon as the printer has taken the bytes,
// before the status wait: a crash from then on finds the job journalled
// and does not print it again.
Outcome printJob(const core::Config& cfg, const Job& job) {
    auto bytes = base::base64Decode(job.Data);
    if (!bytes) return {bytes.error(), "", 0, false, {}};
    auto journal = [&job] {
        if (base::Error e = core::journalAdd(job.ID)) base::logf("журнал печати не записан: %v", e);
    };
    auto printed = ::printers::Print(cfg, job.Printer, job.Format, *bytes, journal);
    return {printed.error, printed.status, static_cast<int64_t>(bytes->size()), true, std::move(*bytes)};
}

void recordHistory(const Job& job, const Outcome& o, base::MonoTime start) {
    core::printEntry e;
    e.Kind = "job";
    e.Type = job.Format;
    e.Printer = job.Printer;
    e.Job = job.ID;
    e.Bytes = o.bytes;
    e.OK = o.error.ok();
    e.Error = o.error.text();
    e.Status = o.status;
    e.Ms = std::chrono::duration_cast<std::chrono::milliseconds>(base::monoNow() - start).count();
    core::historyAdd(std::move(e));
}

}  // namespace

bool decode(const base::Json& v, Job& out) {
    return base::JsonFields(v)
        .field("id", out.ID)
        .field("printer", out.Printer)
        .field("format", out.Format)
        .field("data", out.Data)
        .field("attempt", out.Attempt)
        .ok();
}

bool sleepOnClock(base::Duration d) {
    base::sleepFor(d);
    return true;
}

std::string jobIDProblem(std::string_view id) {
    if (id.empty()) return "пустой номер";
    if (id.size() > kMaxJobIDBytes) return "номер длиннее 256 байт";
    if (id == "." || id == "..") return "номер «.» или «..»";
    for (size_t i = 0; i < id.size();) {
        const char32_t r = base::decodeRune(id, i);
        if (r < 0x20 || (r >= 0x7F && r <= 0x9F) || base::isSpaceRune(r))
            return "в номере управляющий символ или пробел";
    }
    return "";
}

std::string resultPath(const std::string& jobID) {
    static const char kHex[] = "0123456789ABCDEF";
    // A segment of dots alone would be resolved away as "." or "..".
    const bool dotsOnly = jobID.find_first_not_of('.') == std::string::npos;
    std::string path = "/agent/jobs/";
    for (unsigned char c : jobID) {
        if (unreserved(c) && !(dotsOnly && c == '.')) {
            path += static_cast<char>(c);
        } else {
            path += '%';
            path += kHex[c >> 4];
            path += kHex[c & 15];
        }
    }
    return path + "/result";
}

void report(const core::Config& cfg, const std::string& jobID, const base::OrderedJson& result,
            const Sleep& sleep) {
    const std::string path = resultPath(jobID);
    for (int n = 1; n <= kReportAttempts; ++n) {
        core::CallResult r = core::call(cfg, path, result);
        if (r.error.ok()) return;
        base::logf("не смог сообщить итог задания %.256s: %v", jobID, r.error);
        if (!sleep(std::chrono::seconds(2 * n))) return;
    }
}

// Not printed: the ID would break the journal line or the result path.
void refuse(const core::Config& cfg, const Job& job, const std::string& problem, const Sleep& sleep) {
    const std::string text = "задание не напечатано: " + problem;
    base::logf("задание %.*q не напечатано: %s", kLoggedIDRunes, job.ID, problem);
    if (job.ID.empty() || resultPath(job.ID).size() > kMaxResultPathBytes) return;
    base::OrderedJson result = base::OrderedJson::object();
    result["status"] = "failed";
    result["error"] = text;
    report(cfg, job.ID, result, sleep);
}

Handled handle(const core::Config& cfg, const Job& job, const Sleep& sleep) {
    std::lock_guard lock(::printers::printLock());
    if (std::string problem = jobIDProblem(job.ID); !problem.empty()) {
        refuse(cfg, job, problem, sleep);
        return {};
    }
    base::OrderedJson result = base::OrderedJson::object();
    result["status"] = "printed";
    if (core::journalHas(job.ID)) {
        base::logf("задание %s (попытка %d) уже напечатано раньше — не повторяю", job.ID, job.Attempt);
        result["printer_status"] = "already printed (journal)";
        report(cfg, job.ID, result, sleep);
        return {};
    }
    const base::MonoTime start = base::monoNow();
    Outcome o = printJob(cfg, job);
    if (o.handed) result["printer_status"] = o.status;
    recordHistory(job, o, start);
    if (o.error) {
        result["status"] = "failed";
        result["error"] = o.error.text();
        base::logf("задание %s на %.256s: ОШИБКА %.1000v", job.ID, job.Printer, o.error);
    } else {
        base::logf("задание %s на %.256s: отправлено %d байт", job.ID, job.Printer, o.bytes);
    }
    report(cfg, job.ID, result, sleep);
    if (o.error) return {o.handed ? o.error : base::Error{}};
    return {{}, ::render::rawLabels(job.Format, o.data)};
}

}  // namespace app
