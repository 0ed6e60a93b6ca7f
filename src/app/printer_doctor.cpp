#include "app/printer_doctor.h"

#include "app/app.h"
#include "base/log.h"
#include "doctor/examine.h"
#include "drop/texts.h"

namespace app {

std::string doctorSentence(const std::string& printerID) {
    std::string text = doctor::faultSentence(doctor::examinePrinter(printerID));
    if (!text.empty()) base::logf("доктор о принтере %.256s: %s", printerID, text);
    return text;
}

void showJobOutcome(App& a, const std::string& printerID, const base::Error& failed) {
    if (!failed) {
        {
            std::lock_guard lock(a.mu);
            if (!a.msg.starts_with(kJobFailed)) return;  // nothing to take away, no push
        }
        a.set([](App& r) {
            if (r.msg.starts_with(kJobFailed)) r.msg.clear();
        });
        return;
    }
    std::string why = doctorSentence(printerID);
    if (why.empty()) why = drop::sentence(failed.text());
    a.set([&](App& r) { r.msg = kJobFailed + why; });
}

}  // namespace app
