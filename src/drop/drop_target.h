// Which printer a dropped file goes to, with which label settings and in
// which printer language, and where each of these came from.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "printers/printer_settings.h"

namespace drop {

inline constexpr const char* kChoosePrinter = "Выберите принтер в окне Tolvane.";

struct dropTarget {
    std::string Printer;
    printers::PrinterSettings Settings;
    std::string SettingsFrom;  // "server" or "local"
    std::string PrinterFrom;   // "window" or "app"
    std::string Protocol;      // "tspl" or "zpl", never empty
    std::string ProtocolFrom;  // "server", "local" or "guess"

    bool hasRoll() const { return Settings.W > 0 && Settings.H > 0; }
    int dpi() const;
    double gap() const { return Settings.Gap; }
};

// "tspl" or "zpl" when the trimmed, lower-cased text is exactly one of them, else "".
std::string langOf(std::string_view text);

// The window's choice wins over the server's newest setting; a server entry
// for the printer wins over the user's own settings.
base::Result<dropTarget> chooseTarget(const printers::PrinterSettingsTable& server, const std::string& chosen,
                                      const printers::PrinterSettingsTable& local);

// "рулон 58×40 мм, TSPL, 300 dpi, перевёрнуто".
std::string targetParts(const dropTarget& t);
std::string targetLine(const dropTarget& t);

}  // namespace drop
