// `doctor [--json] [PRINTER-ID]`: why a label does not print, and what to do.
#pragma once

#include <string>
#include <vector>

#include "core/config.h"

namespace doctor {

// Prints the report (or the findings as JSON); answers 0 when nothing is a
// fault, 1 otherwise.
int doctorCommand(core::Config& cfg, const std::vector<std::string>& args);

}  // namespace doctor
