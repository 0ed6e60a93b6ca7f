// Sending the diagnostics report: uploaded by a paired agent (with a word in
// the support chat), saved as a zip on the desktop by an unpaired one. Each
// ends in the one sentence the window shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/http.h"
#include "core/config.h"
#include "support/diag_report.h"

namespace support {

inline constexpr const char* kDiagNoServer =
    "Разбор не отправился: нет связи с сервером. Попробуйте ещё раз через минуту.";

// What a run needs of the desktop app.
struct DiagSide {
    std::vector<std::string> features;  // of the last successful poll
    std::function<bool(const std::string& url)> openURL;
    // The printer doctor's JSON report; none leaves out its part.
    std::function<std::string()> doctor;
};

// "report" (report.json), "doctor" (doctor.json) with a doctor's report and,
// with file bytes, "file".
std::vector<base::HttpPart> diagBody(const diagReport& d);

std::string helpNow(const core::Config& cfg, const PrinterList& printers, const DiagSide& side);
std::string sendDiag(const core::Config& cfg, const PrinterList& printers, const DiagSide& side);
std::string diagOffline(const core::Config& cfg, const PrinterList& printers, const DiagSide& side);

// Tests shorten the 120-second limit of the upload.
void setDiagTimeout(base::Duration timeout);

}  // namespace support
