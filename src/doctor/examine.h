// The printer doctor: why a printer does not print on this computer, and
// what the seller can do about it. Every check reads; none prints a label or
// changes a printer, a queue or a system file. Used from any task, never the
// main thread: checks run tools and wait on the network.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "doctor/finding.h"

namespace doctor {

// Findings for every printer discovery finds, in discovery order, or for the
// one printer ID given (also when discovery does not find it).
std::vector<Finding> examinePrinters(const core::Config& cfg, std::string_view printerID = "");

// The checks of one printer alone, without discovery, its history or the
// agent's own checks: what a task that just failed on it runs to explain why.
std::vector<Finding> examinePrinter(std::string_view printerID);

// The first fault as one sentence for the status line, what is wrong and then
// what to do ("Problem — fix."); "" when nothing is a fault.
std::string faultSentence(const std::vector<Finding>& findings);

}  // namespace doctor
