// The print diagnostics report: what support needs to see why a label did
// not come out, with the home folder and every secret masked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "core/config.h"
#include "drop/drop_target.h"
#include "printers/printer_info.h"
#include "printers/titles.h"

namespace support {

using PrinterList = std::vector<printers::PrinterInfo>;

struct diagReport {
    base::OrderedJson report;
    std::string summary;
    std::string fileName;  // the last dropped file, "" when none
    std::string fileBytes;
    std::string doctor;  // the printer doctor's JSON report, "" when none
};

// features: the last successful poll's list; empty reads as none yet.
// doctor: the printer doctor's JSON report, masked like the rest.
diagReport buildDiag(const core::Config& cfg, const PrinterList& printers,
                     const std::vector<std::string>& features, const std::string& doctor = "");

// "Tolvane 0.8.0, <os>; принтер «…», …; последняя печать: …", at most 280 characters.
// The printer is named as the window's menu names it, from names.
// history: raw entries, oldest first.
std::string diagSummary(std::string_view os, const base::Result<drop::dropTarget>& target,
                        const printers::NameTable& names, const std::vector<std::string>& history);

}  // namespace support
