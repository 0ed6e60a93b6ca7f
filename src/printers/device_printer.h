// Printers reached through a character device file such as /dev/usb/lp0.
#pragma once

#include <string_view>

#include "printers/pieces.h"
#include "printers/printer_info.h"

namespace printers {

// Writes the bytes to the device. The path comes from a server job, so only
// an absolute path to a character device is written to: nothing is created,
// truncated or written before that is known.
// A device that takes no byte for 30 s fails the job.
PrintResult printDevice(std::string_view path, std::string_view bytes);
// The same, writing each piece as soon as it is made.
PrintResult printDevice(std::string_view path, const NextPiece& next);

}  // namespace printers
