/*
 * Keeps today's label count with the time and printer of the last label, and words them as one
 * line. loadPrintTrace fills the trace from the stored history, notePrinted moves it on after a
 * print, and lastPrintLine turns it into text. Days are compared as the first ten characters of a
 * local timestamp. Apart from loadPrintTrace, which takes a.mu, the functions work on what they
 * are handed and lock nothing.
 */
#include "app/print_trace.h"

#include <algorithm>

#include "app/app.h"
#include "base/format.h"
#include "base/json.h"
#include "base/time.h"
#include "core/journal.h"

namespace app {
namespace {

// The history keeps this many records; a day with more counts the last ones.
constexpr size_t kHistoryRecords = 500;

// "2026-01-31T14:05:09+03:00": the date and the hours:minutes as written.
std::string_view dayOf(std::string_view at) { return at.substr(0, std::min<size_t>(10, at.size())); }
// In the example above "14:05" starts at offset 11, so 16 characters are needed; a shorter text
// gives "".
std::string_view clockOf(std::string_view at) { return at.size() >= 16 ? at.substr(11, 5) : ""; }

// "31.01"
std::string dayMonth(std::string_view at) {
    if (at.size() < 10) return std::string(at);
    return std::string(at.substr(8, 2)) + "." + std::string(at.substr(5, 2));
}

// What the trace reads of a history record.
struct printed {
    std::string at, kind, printer;
    int64_t pages = 0;
    bool ok = false;
};

bool decode(const base::Json& v, printed& out) {
    return base::JsonFields(v)
        .field("at", out.at)
        .field("kind", out.kind)
        .field("printer", out.printer)
        .field("pages", out.pages)
        .field("ok", out.ok)
        .ok();
}

}  // namespace

std::string localDay(base::TimePoint t) { return std::string(dayOf(base::rfc3339Local(t))); }

void notePrinted(PrintTrace& trace, const std::string& printerID, int labels, base::TimePoint at) {
    trace.at = base::rfc3339Local(at);
    trace.printer = printerID;
    const std::string day(dayOf(trace.at));
    // With day 2026-01-31 and today 7, three labels just after midnight give day 2026-02-01 and
    // today 3.
    if (trace.day != day) {
        trace.day = day;
        trace.today = 0;
    }
    trace.today += std::max(labels, 1);
}

PrintTrace traceFromHistory(const std::vector<std::string>& records, std::string_view today) {
    PrintTrace trace;
    trace.day = std::string(today);
    for (const std::string& line : records) {
        printed p;
        // Records that do not decode, failed or carry no time are passed over. Good ones from
        // earlier days still set at and printer, so the last label is known even when today stays
        // 0.
        if (base::decodeText(line, p) || !p.ok || p.at.empty()) continue;
        trace.at = p.at;
        trace.printer = p.printer;
        if (dayOf(p.at) == today) trace.today += p.kind == "drop" ? std::max<int64_t>(p.pages, 1) : 1;
    }
    return trace;
}

void loadPrintTrace(App& a) {
    // The history is read before the lock is taken, so a.mu is not held meanwhile.
    PrintTrace trace = traceFromHistory(core::historyTail(kHistoryRecords), localDay(base::now()));
    std::lock_guard lock(a.mu);
    a.trace = std::move(trace);
}

std::string lastPrintLine(const PrintTrace& trace, const ::printers::NameTable& names, base::TimePoint now) {
    if (trace.at.empty()) return "";
    const std::string printer = ::printers::printerName(names, trace.printer);
    const std::string_view at = trace.at;
    // Both dates must match: after midnight the trace still holds yesterday's count until the next
    // print resets it.
    if (dayOf(at) == localDay(now) && trace.day == dayOf(at))
        return base::format("Этикеток сегодня: %d, последняя в %s на «%s».", trace.today,
                            std::string(clockOf(at)), printer);
    return base::format("Сегодня этикеток не было, последняя %s в %s на «%s».", dayMonth(at),
                        std::string(clockOf(at)), printer);
}

}  // namespace app
