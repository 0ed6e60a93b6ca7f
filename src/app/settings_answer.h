// The answer of "/agent/settings" and of the printer saves: the table of all
// printer settings, in the form the poll answer carries it.
#pragma once

#include <optional>

#include "base/json.h"
#include "printers/printer_settings.h"

namespace app {

struct settingsAnswer {
    // Absent when the answer has no table (or a null one): nothing to apply.
    std::optional<::printers::PrinterSettingsTable> settings;
};

inline bool decode(const base::Json& v, settingsAnswer& out) {
    if (!v.is_object()) return v.is_null();
    const base::Json* m = base::member(v, "settings");
    if (!m || m->is_null()) return true;
    ::printers::PrinterSettingsTable table;
    bool ok = base::decode(*m, table);
    out.settings = std::move(table);
    return ok;
}

}  // namespace app
