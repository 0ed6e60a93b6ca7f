// The agent itself: whether it is paired, and how the last print on each
// printer went, from the print history.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/config.h"
#include "doctor/finding.h"

namespace doctor {

// Findings under the printer ID "" (the agent's own block).
std::vector<Finding> checkAgent(const core::Config& cfg);

// Printer ID -> how the last attempt on it in the history went, from one
// reading of the history for however many printers are examined.
std::map<std::string, Finding> lastPrints();

}  // namespace doctor
