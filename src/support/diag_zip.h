// The offline form of the diagnostics report: a zip the user attaches to a
// message to support.
#pragma once

#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "core/config.h"
#include "support/diag_report.h"

namespace support {

// "report.json", "doctor.json" with a doctor's report and, with file bytes,
// "label-" + the file's last path element.
base::Result<std::string> diagZip(const diagReport& d, base::TimePoint at);
// "Tolvane разбор печати 2026-03-07 03-15-04.zip"
std::string diagZipName(base::TimePoint at);
// Writes the archive into folder (made when missing) with mode 0600.
base::Result<std::string> saveDiagZip(const core::Config& cfg, const PrinterList& printers,
                                      const std::vector<std::string>& features, const std::string& folder,
                                      base::TimePoint at, const std::string& doctor = "");

}  // namespace support
