/*
 * Turns the arguments into one examination, writes the chosen report to stdout and reduces the
 * findings to an exit status.
 */
#include "doctor/doctor_command.h"

#include <cstdio>

#include "doctor/examine.h"
#include "doctor/report.h"

namespace doctor {

int doctorCommand(core::Config& cfg, const std::vector<std::string>& args) {
    bool json = false;
    std::string printerID;
    // The first argument other than --json is the printer ID; later ones are ignored.
    for (const auto& a : args) {
        if (a == "--json")
            json = true;
        else if (printerID.empty())
            printerID = a;
    }
    auto findings = examinePrinters(cfg, printerID);
    const std::string text = json ? reportJson(findings) : reportText(findings);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return anyFault(findings) ? 1 : 0;
}

}  // namespace doctor
