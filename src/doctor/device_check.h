// A printer reached through a device file: whether the file is there, is a
// character device and may be written by this user. The file is never opened.
#pragma once

#include <vector>

#include "doctor/finding.h"
#include "printers/printer_info.h"

namespace doctor {

std::vector<Finding> checkDevice(const printers::PrinterInfo& printer);

// The name of the group with this ID, or the number when it has no name.
std::string groupName(unsigned gid);
// The name of the user running the agent, for a command to copy.
std::string userName();

}  // namespace doctor
