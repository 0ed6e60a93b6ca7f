/*
 * Sends a print job the way its printer ID names and returns that way's result. Print wraps its
 * bytes as a single piece and calls PrintPieces, so both share one dispatch. printTCP is handed
 * the accepted callback itself; for the device, USB and CUPS ways it runs here, after they return.
 */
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
                  std::string_view bytes, const Accepted& accepted) {
    return PrintPieces(cfg, id, language, onePiece(bytes), accepted);
}

namespace {

// The ways without a status wait have taken the job once they return.
PrintResult acceptedAfter(PrintResult r, const Accepted& accepted) {
    // A failed job is not reported as accepted. The second test is needed because calling an empty
    // std::function throws.
    if (r.error.ok() && accepted) accepted();
    return r;
}

}  // namespace

PrintResult PrintPieces(const core::Config&, std::string_view id, std::string_view language,
                        const NextPiece& next, const Accepted& accepted) {
    auto parsed = splitID(id);
    // The ID may come from the server, of any length; the text stays short.
    if (!parsed) return {"", base::errorf("непонятный принтер %.256q", id)};
    // These names refer into parsed, which lives until the function returns.
    const auto& [scheme, rest] = *parsed;
    // Schemes are compared exactly, so "CUPS:Label_58" falls through to the last return.
    if (scheme == "tcp") return printTCP(rest, language, next, accepted);
    if (scheme == "dev") return acceptedAfter(printDevice(rest, next), accepted);
    if (scheme == "usb") return acceptedAfter(printUSB(rest, next), accepted);
    if (scheme == "cups") return acceptedAfter(printCUPS(rest, next), accepted);
    if (scheme == "com" || scheme == "spool")
        return {"", base::Error("на этой системе такой порт не поддерживается")};
    return {"", base::errorf("агент не умеет печатать на %.64q", scheme)};
}

}  // namespace printers
