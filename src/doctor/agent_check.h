// The agent itself: whether it is paired, and how the last print on each
// printer went, from the print history.
#pragma once

#include <string>
#include <vector>

#include "core/config.h"
#include "doctor/finding.h"

namespace doctor {

// Findings under the printer ID "" (the agent's own block).
std::vector<Finding> checkAgent(const core::Config& cfg);

// The last attempt on the printer in the history; none when it has none.
std::optional<Finding> lastPrint(const std::string& printerID);

}  // namespace doctor
