// The `list` command: the printers discovery finds, one per line.
#pragma once

#include <string>
#include <vector>

#include "core/config.h"
#include "printers/printer_info.h"

namespace printers {

// "%-50s %-8s %s\n" per printer: ID, kind, name (with " (найден в сети)"
// for a printer the network announced).
std::string listLines(const std::vector<PrinterInfo>& list);

// Never fails (status 0); prints nothing when no printer is found.
int listCommand(core::Config& cfg, const std::vector<std::string>& args);

}  // namespace printers
