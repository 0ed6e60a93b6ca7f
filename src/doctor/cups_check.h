// A CUPS queue through the CUPS tools: the scheduler, whether the queue is
// enabled and accepts jobs, jobs stuck in it, and whether its driver passes
// the label bytes through unchanged. Reads only: nothing is enabled,
// cancelled or submitted.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "doctor/finding.h"
#include "printers/printer_info.h"
#include "printers/run_tool.h"

namespace doctor {

// What the CUPS tools say, listed once for a whole doctor run: each listing
// covers every queue in one lpstat run, so thousands of queues cost a few
// runs, and a hung lpstat costs one time limit (the listings' hung mark
// answers the rest at once).
class CupsListings {
public:
    // The scheduler, the queue listing and the devices.
    CupsListings();
    // State, acceptance, unfinished jobs and the long listing of the one
    // queue given, or of every queue.
    void listDetails(std::optional<std::string_view> queue = std::nullopt);

    // Discovery's CUPS step from the listings.
    std::vector<printers::PrinterInfo> printers() const;
    // The findings of one queue, from the details listed.
    std::vector<Finding> check(std::string_view queue) const;
    // The scheduler on its own, for a computer where discovery found no
    // queue: none when it runs or when the CUPS tools are not installed at all.
    std::optional<Finding> schedulerDown() const;

    // One listing cut into the lines about each queue.
    struct ByQueue {
        base::Error error;
        std::map<std::string, std::string, std::less<>> lines;
        std::string of(std::string_view queue) const;
    };

private:
    std::optional<Finding> schedulerFault(std::string_view id, bool asFault) const;

    printers::ToolOutput m_scheduler, m_queues;
    std::map<std::string, std::string> m_devices;
    std::vector<std::string> m_listed;  // sorted
    ByQueue m_states, m_acceptance, m_jobs, m_long;
};

// One queue on its own, as a task that just failed on it asks.
std::vector<Finding> checkCups(std::string_view queue);

// Parsers of the tools' English output.
struct PendingJobs {
    int count = 0;
    std::optional<base::TimePoint> oldest;
    std::string oldestLine;
};
PendingJobs parsePendingJobs(std::string_view listing);
// The "Interface:" line of the long listing (a PPD in use), "" for a raw queue.
std::string driverLine(std::string_view longListing);
// "not accepting" in the acceptance listing, with its reason.
struct Acceptance {
    bool accepting = true;
    std::string reason;
};
Acceptance parseAcceptance(std::string_view listing);
// A listing of every queue cut into each queue's lines: "lpstat -p" and
// "lpstat -l -p" by their "printer NAME" lines, "lpstat -a" by a line's
// first word, and "lpstat -o" by the queue in the job's request ID.
enum class ListingKind { Printers, Acceptance, Jobs };
std::map<std::string, std::string, std::less<>> linesByQueue(std::string_view listing, ListingKind kind);

}  // namespace doctor
