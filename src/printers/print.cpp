#include "printers/print.h"

#include "base/format.h"
#include "printers/cups.h"
#include "printers/device_printer.h"
#include "printers/tcp_printer.h"
#include "printers/usb.h"

namespace printers {

std::optional<PrinterID> splitID(std::string_view id) {
    size_t colon = id.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return PrinterID{std::string(id.substr(0, colon)), std::string(id.substr(colon + 1))};
}

PrintResult Print(const core::Config& cfg, std::string_view id, std::string_view language,
                  std::string_view bytes) {
    return PrintPieces(cfg, id, language, onePiece(bytes));
}

PrintResult PrintPieces(const core::Config&, std::string_view id, std::string_view language,
                        const NextPiece& next) {
    auto parsed = splitID(id);
    // The ID may come from the server, of any length; the text stays short.
    if (!parsed) return {"", base::errorf("непонятный принтер %.256q", id)};
    const auto& [scheme, rest] = *parsed;
    if (scheme == "tcp") return printTCP(rest, language, next);
    if (scheme == "dev") return printDevice(rest, next);
    if (scheme == "usb") return printUSB(rest, next);
    if (scheme == "cups") return printCUPS(rest, next);
    if (scheme == "com" || scheme == "spool")
        return {"", base::Error("на этой системе такой порт не поддерживается")};
    return {"", base::errorf("агент не умеет печатать на %.64q", scheme)};
}

}  // namespace printers
