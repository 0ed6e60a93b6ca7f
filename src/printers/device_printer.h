// Printers reached through a character device file such as /dev/usb/lp0.
#pragma once

#include <string_view>

#include "printers/printer_info.h"

namespace printers {

// Writes the bytes to the device. The path comes from a server job, so only
// an absolute path to a character device is written to: nothing is created,
// truncated or written before that is known.
PrintResult printDevice(std::string_view path, std::string_view bytes);

}  // namespace printers
