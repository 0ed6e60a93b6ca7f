// CUPS queues through the system's tools (lpstat, lp, cancel): listing,
// descriptions, queue state, raw submission and watching a job to its end.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "printers/pieces.h"
#include "printers/printer_info.h"
#include "printers/run_tool.h"

namespace printers {

struct QueueState {
    bool stopped = false;
    std::string reasons;  // joined with "; "
    bool operator==(const QueueState&) const = default;
};

inline constexpr auto kCupsJobLimit = std::chrono::seconds(45);

// Parsers of the tools' English output.
std::vector<std::string> parseQueues(std::string_view text);
std::map<std::string, std::string> parseDevices(std::string_view text);
bool isFaxQueue(std::string_view queue, std::string_view deviceURI);
std::map<std::string, std::string> parseDescriptions(std::string_view text);
QueueState printerState(std::string_view text);
std::string parseRequestID(std::string_view text);
bool jobPending(std::string_view text, std::string_view requestID);

// The queue name comes from a server job and reaches the tools as one
// argument; a name no CUPS queue can have (empty, leading "-", blanks or
// control characters) is refused before any tool runs.
bool plausibleQueueName(std::string_view queue);

// Discovery's CUPS step: every queue but fax queues, in the tool's order;
// nothing when lpstat cannot be run. A listing tool silent for 5 s marks
// CUPS as hung: the listings then answer nothing at once for a minute.
std::vector<PrinterInfo> cupsPrinters();
// The same from the queue listing and the device table already read.
std::vector<PrinterInfo> cupsPrinters(std::string_view queueListing,
                                      const std::map<std::string, std::string>& devices);
// lpstat with the arguments under the listings' 5 s limit and hung mark.
ToolOutput cupsListing(const std::vector<std::string>& args);
// "cups:" + queue -> description; none when lpstat cannot be run.
std::optional<std::map<std::string, std::string>> cupsDescriptions();
// Not stopped, no reasons, when lpstat cannot be run.
QueueState cupsState(std::string_view queue);

base::Error goneQueue(std::string_view queue);
// The "cups" way of Print: checks the queue, submits a raw job and watches
// it for up to 45 seconds, cancelling it when the queue stops or time runs out.
PrintResult printCUPS(std::string_view queue, std::string_view bytes);
// The same, lp taking each piece as soon as it is made.
PrintResult printCUPS(std::string_view queue, const NextPiece& next);
PrintResult waitCUPSJob(std::string_view queue, std::string_view requestID, base::Duration limit);

}  // namespace printers
