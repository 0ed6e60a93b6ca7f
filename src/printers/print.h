// The print dispatcher: a printer ID names the way (network, device file,
// USB, CUPS) and the address. Takes no lock: callers serialise printing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config.h"
#include "printers/pieces.h"
#include "printers/printer_info.h"

namespace printers {

struct PrinterID {
    std::string scheme;  // compared exactly, lower case
    std::string rest;    // everything after the first colon
};

// The ID split at its first colon; none without a colon.
std::optional<PrinterID> splitID(std::string_view id);

// Sends the bytes unchanged. language is "tspl" or "zpl" and only decides
// whether a network printer is asked for its status afterwards.
// accepted, when given, runs once every byte has gone out without error.
PrintResult Print(const core::Config& cfg, std::string_view id, std::string_view language,
                  std::string_view bytes, const Accepted& accepted = {});
// The same job made piece by piece: each way writes a piece as soon as it is
// made, and a failing source stops the job with its own error.
PrintResult PrintPieces(const core::Config& cfg, std::string_view id, std::string_view language,
                        const NextPiece& next, const Accepted& accepted = {});

}  // namespace printers
