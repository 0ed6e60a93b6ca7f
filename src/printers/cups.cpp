/*
 * Lists CUPS queues and prints to them by running lpstat, lp and cancel and reading their text
 * output. A print checks the queue, feeds the bytes to lp, takes the request id from its answer
 * and polls until the job leaves the unfinished list, the queue stops or the limit passes. The
 * discovery listings go through cupsListing and share one process-wide hung mark. The print path
 * calls the tools directly and neither reads nor sets that mark.
 */
#include "printers/cups.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "base/format.h"
#include "printers/run_tool.h"

namespace printers {
namespace {

using std::chrono::milliseconds;

// Each round of the watch runs lpstat up to twice and then pauses, so the 45-second limit allows
// about 90 rounds at most.
constexpr auto kWatchPause = milliseconds(500);

std::string reasonsSuffix(const QueueState& state) {
    return state.reasons.empty() ? "" : ": " + state.reasons;
}

// Discovery lists CUPS after every job. A healthy lpstat answers in
// milliseconds; one silent for 5 s is taken for a hung CUPS, which is then
// left alone for a minute, so jobs for other printers do not wait on it.
constexpr auto kListingLimit = std::chrono::seconds(5);
constexpr auto kHungPause = std::chrono::seconds(60);

// An empty since means CUPS is not held to be hung; mu guards it, as listings may come from
// several threads.
struct HungCups {
    std::mutex mu;
    std::optional<base::MonoTime> since;
};

HungCups& hungCups() {
    static HungCups hung;
    return hung;
}

}  // namespace

ToolOutput cupsListing(const std::vector<std::string>& args) {
    HungCups& hung = hungCups();
    {
        // The lock is dropped before lpstat starts; held across the run, it would make other
        // callers wait up to 5 s for an answer they could get at once.
        std::lock_guard lock(hung.mu);
        if (hung.since && base::monoNow() - *hung.since < kHungPause)
            return {"", base::Error("CUPS не отвечает"), true};
    }
    ToolOutput out = runToolWithin(kListingLimit, std::nullopt, "lpstat", args);
    std::lock_guard lock(hung.mu);
    // Only a timeout sets the mark. A listing that fails quickly still proves that CUPS answers,
    // so it clears the mark like a success.
    if (out.timedOut)
        hung.since = base::monoNow();
    else
        hung.since.reset();
    return out;
}

namespace {

// Whether lpstat lists the queue; none when lpstat cannot be run.
std::optional<bool> hasQueue(std::string_view queue) {
    ToolOutput listed = runTool(std::nullopt, "lpstat", {"-e"});
    // Kept apart from false, so that a caller can tell a missing queue from an lpstat that failed.
    if (listed.error) return std::nullopt;
    auto names = parseQueues(listed.out);
    return std::find(names.begin(), names.end(), queue) != names.end();
}

// True when lpstat ran and no longer lists the job as unfinished.
bool jobFinished(std::string_view queue, std::string_view requestID) {
    ToolOutput jobs = runTool(std::nullopt, "lpstat", {"-W", "not-completed", "-o", std::string(queue)});
    // The error is tested as well because a failed lpstat may print nothing, which would otherwise
    // look like a finished job.
    return jobs.error.ok() && !jobPending(jobs.out, requestID);
}

}  // namespace

std::vector<PrinterInfo> cupsPrinters() {
    ToolOutput queues = cupsListing({"-e"});
    if (queues.error) return {};
    // A failure here costs only the device half of the fax test: queues whose names end in _fax
    // are still left out.
    ToolOutput devices = cupsListing({"-v"});
    return cupsPrinters(queues.out,
                        devices.error ? std::map<std::string, std::string>{} : parseDevices(devices.out));
}

std::vector<PrinterInfo> cupsPrinters(std::string_view queueListing,
                                      const std::map<std::string, std::string>& devices) {
    std::vector<PrinterInfo> out;
    for (const auto& name : parseQueues(queueListing)) {
        auto uri = devices.find(name);
        // A queue without a device entry is judged by its name alone. The conditional yields a
        // temporary string, which lives until isFaxQueue has returned.
        if (isFaxQueue(name, uri == devices.end() ? "" : uri->second)) continue;
        out.push_back({"cups:" + name, "cups", name});
    }
    return out;
}

std::optional<std::map<std::string, std::string>> cupsDescriptions() {
    ToolOutput described = cupsListing({"-l", "-p"});
    if (described.error) return std::nullopt;
    return parseDescriptions(described.out);
}

QueueState cupsState(std::string_view queue) {
    ToolOutput state = runTool(std::nullopt, "lpstat", {"-p", std::string(queue)});
    if (state.error) return {};
    return printerState(state.out);
}

base::Error goneQueue(std::string_view queue) {
    return base::errorf("Принтер %q больше не найден на этом компьютере: проверьте %s", queue,
                        "«Настройки» → «Принтеры»");
}

PrintResult printCUPS(std::string_view queue, std::string_view bytes) {
    return printCUPS(queue, onePiece(bytes));
}

PrintResult printCUPS(std::string_view queue, const NextPiece& next) {
    // The name is tested first, so an implausible one reaches no tool. An empty optional does not
    // equal false: when lpstat cannot be run, printing goes on and lp decides.
    if (!plausibleQueueName(queue) || hasQueue(queue) == false) return {"", goneQueue(queue)};
    if (QueueState state = cupsState(queue); state.stopped)
        return {"", base::errorf("очередь CUPS %q остановлена%s", queue, reasonsSuffix(state))};
    // lp sends its standard input on as it reads it. When the pieces fail
    // part-way, what was made is submitted and printed, as on the other ways.
    base::Error made;
    // Passes the answer of next through unchanged and keeps its error, to be returned once lp has
    // ended.
    auto feed = [&](std::string& out) -> base::Result<bool> {
        auto more = next(out);
        if (!more) made = more.error();
        return more;
    };
    ToolOutput submitted =
        runToolFed(feed, "lp", {"-d", std::string(queue), "-o", "raw", "-t", "Tolvane label", "-"});
    // Comes before lp's own outcome: even if lp accepted the part it was given, the caller gets
    // the error of the pieces and the job is not watched.
    if (made) return {"", made};
    if (submitted.error) {
        // The queue can be deleted between the check above and this call, so lp's complaint is
        // turned into the same answer as the check gives.
        if (submitted.error.text().find("does not exist") != std::string::npos) return {"", goneQueue(queue)};
        return {"", submitted.error};
    }
    std::string requestID = parseRequestID(submitted.out);
    if (requestID.empty()) return {"", base::errorf("CUPS не вернул номер задания: %.200s", submitted.out)};
    return waitCUPSJob(queue, requestID, kCupsJobLimit);
}

PrintResult waitCUPSJob(std::string_view queue, std::string_view requestID, base::Duration limit) {
    // Counted on the monotonic clock, so setting the system time neither shortens nor stretches
    // the watch.
    const auto deadline = base::monoNow() + limit;
    while (true) {
        // Asked before the deadline is looked at, so a job that ends in the last round still
        // counts as printed, and even a zero limit gets one look.
        if (jobFinished(queue, requestID)) {
            if (QueueState state = cupsState(queue); state.stopped)
                return {"", base::errorf("CUPS остановил очередь %q%s", queue, reasonsSuffix(state))};
            return {"printed (cups " + std::string(requestID) + ")", {}};
        }
        QueueState state = cupsState(queue);
        const bool late = base::monoNow() >= deadline;
        // Cancels before returning in both cases, so that a job reported as failed does not come
        // out later when the queue resumes. A stopped queue is named first, even when time has run
        // out too.
        if (state.stopped || late) {
            (void)runTool(std::nullopt, "cancel", {std::string(requestID)});
            if (state.stopped)
                return {"", base::errorf("очередь CUPS %q остановлена, задание снято%s", queue,
                                         reasonsSuffix(state))};
            return {"", base::errorf("задание застряло в очереди CUPS %q и снято%s", queue,
                                     reasonsSuffix(state))};
        }
        base::sleepFor(kWatchPause);
    }
}

}  // namespace printers
