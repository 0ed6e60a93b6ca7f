// drop.json: the printer picked for drops in the window and the user's own
// label settings per printer.
#pragma once

#include <functional>
#include <string>

#include "base/error.h"
#include "drop/drop_target.h"

namespace drop {

struct dropConf {
    std::string Printer;
    printers::PrinterSettingsTable Local;
};

std::string dropChoicePath();

// 58 × 40 mm, gap 2, 203 dpi, no flip, no language.
printers::PrinterSettings defaultSettings();
// The printer's own entry when it has a width and a height (its DPI
// normalised), else the default settings.
printers::PrinterSettings localSettings(const printers::PrinterSettingsTable& local,
                                        const std::string& printerID);

// A missing, unreadable or broken file reads as empty.
dropConf loadDropConf();
base::Error saveDropConf(const dropConf& conf);
// Each replaces its own part and keeps the other. Both run their read,
// change and write under one lock, so quick changes from the panel's tasks
// cannot overwrite one another.
base::Error saveDropChoice(const std::string& printerID);
base::Error saveLocal(const std::string& printerID, const printers::PrinterSettings& settings);

struct localChange {
    bool changed = false;
    printers::PrinterSettings settings;  // the printer's own settings after the edit
    base::Error err;
};
// Applies edit to the printer's own settings (or the defaults) and saves
// them when they changed, all under the same lock: two quick edits of one
// printer (a size, then a flip) both land.
localChange updateLocal(const std::string& printerID,
                        const std::function<void(printers::PrinterSettings&)>& edit);

}  // namespace drop
