// The "drop" part of the window state document: the drop panel's printer
// choices, shown settings and status line.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "printers/printer_info.h"
#include "printers/titles.h"

namespace drop {

// What the panel shows of the app record, read while the app lock is held.
struct panelState {
    const std::vector<::printers::PrinterInfo>& printers;
    const ::printers::NameTable& names;
    const std::string& text;  // the panel's own line; empty shows the target
    bool busy;                // a window batch runs
    bool pairOpen;
};

// Built inside push while the app lock is held; takes no lock itself.
base::Json dropUI(const panelState& a);

}  // namespace drop
