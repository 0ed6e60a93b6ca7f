// A CUPS queue through the CUPS tools: the scheduler, whether the queue is
// enabled and accepts jobs, jobs stuck in it, and whether its driver passes
// the label bytes through unchanged. Reads only: nothing is enabled,
// cancelled or submitted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "doctor/finding.h"

namespace doctor {

std::vector<Finding> checkCups(std::string_view queue);

// The scheduler on its own, for a computer where discovery found no queue:
// none when it runs or when the CUPS tools are not installed at all.
std::optional<Finding> schedulerDown();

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

}  // namespace doctor
