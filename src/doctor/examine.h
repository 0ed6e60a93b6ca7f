// The printer doctor: why a printer does not print on this computer, and
// what the seller can do about it. Every check reads; none prints a label or
// changes a printer, a queue or a system file. Used from any task, never the
// main thread: checks run tools and wait on the network.
#pragma once

#include <string_view>
#include <vector>

#include "core/config.h"
#include "doctor/finding.h"

namespace doctor {

// Findings for every printer discovery finds, in discovery order, or for the
// one printer ID given (also when discovery does not find it).
std::vector<Finding> examinePrinters(const core::Config& cfg, std::string_view printerID = "");

}  // namespace doctor
