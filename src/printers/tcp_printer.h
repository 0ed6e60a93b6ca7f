// Network printers on a raw TCP port (9100 unless the address names one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "printers/pieces.h"
#include "printers/printer_info.h"

namespace printers {

// Connects (5 s for all the addresses of the name), writes the bytes and
// the status query, failing once the printer takes no byte for 30 s, then
// asks a TSPL printer for its status (1 s). A missing status answer still
// counts as printed.
PrintResult printTCP(std::string_view address, std::string_view language, std::string_view bytes);
// The same, writing each piece as soon as it is made; accepted runs after
// the last byte has gone out and before the status query.
PrintResult printTCP(std::string_view address, std::string_view language, const NextPiece& next,
                     const Accepted& accepted = {});

// The TSPL status query on an open connection; "" for ZPL, on a write
// failure (the query is written by writeDeadline) or when no byte arrives
// within a second.
std::string queryStatus(int fd, std::string_view language, base::MonoTime writeDeadline);

// The answer to a status query already sent: one byte within a second, or none.
std::optional<uint8_t> readStatusByte(int fd);

// A look at a network printer without a label: connects as printTCP does
// and, for TSPL, asks for the status byte.
struct TcpProbe {
    bool connected = false;
    base::Error error;  // as printing would report the connect failure
    int err = 0;        // its errno; 0 when the failure was no connect error
    std::optional<uint8_t> status;
    bool closed = false;  // the printer closed or reset the connection instead of answering
};
TcpProbe probeTCP(std::string_view address, std::string_view language);

// "ready" for 0, otherwise the texts of the set bits joined with ", ".
std::string tsplStatus(uint8_t status);

// The address with ":9100" appended when it names no port.
std::string withDefaultPort(std::string_view address);

}  // namespace printers
