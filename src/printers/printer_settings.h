// The per-printer label settings the server last sent, kept in
// "printer-settings.json" so that drops keep working while the server is away.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/error.h"
#include "base/json.h"

namespace printers {

struct PrinterSettings {
    double W = 0, H = 0, Gap = 0;  // millimetres
    int64_t DPI = 0;
    bool Flip = false;
    std::string Protocol;  // "tspl", "zpl" or empty
    double Updated = 0;    // the server's change stamp; 0 in local settings
    bool operator==(const PrinterSettings&) const = default;
};

using PrinterSettingsTable = std::map<std::string, PrinterSettings>;

bool decode(const base::Json& v, PrinterSettings& out);
// Keys in file order; "protocol" is left out when empty.
base::OrderedJson toJson(const PrinterSettings& s);

std::string printerSettingsPath();

// Writes the table (one-space indentation, keys sorted, no final newline)
// unless this process last saved exactly these bytes there or the file
// already holds them. Only a write failure is returned.
base::Error savePrinterSettings(const PrinterSettingsTable& table);
// Empty when the file is missing, unreadable or not JSON; entries of the
// wrong shape keep their defaults.
PrinterSettingsTable loadPrinterSettings();

}  // namespace printers
