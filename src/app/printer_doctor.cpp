/*
 * Chooses the status text after a server job and words a printer's failure. failureSentence
 * prefers the doctor's finding and falls back on the error's own text; showJobOutcome uses it for
 * failures and clears an old failure line when a job brought neither an error nor labels.
 */
#include "app/printer_doctor.h"

#include "app/app.h"
#include "app/trouble.h"
#include "base/log.h"
#include "doctor/examine.h"
#include "drop/texts.h"

namespace app {

std::string doctorSentence(const std::string& printerID) {
    std::string text = doctor::faultSentence(doctor::examinePrinter(printerID));
    if (!text.empty()) base::logf("доктор о принтере %.256s: %s", printerID, text);
    return text;
}

std::string failureSentence(const std::string& printerID, const base::Error& failed) {
    std::string why = doctorSentence(printerID);
    return why.empty() ? drop::sentence(failed.text()) : why;
}

void showJobOutcome(App& a, const std::string& printerID, const Handled& done) {
    if (done.printerError) return labelFailed(a, failureSentence(printerID, done.printerError));
    if (done.labels > 0) return labelPrinted(a, printerID, done.labels);
    {
        std::lock_guard lock(a.mu);
        if (!a.msg.starts_with(kJobFailed)) return;  // nothing to take away, no push
    }
    // Checked again inside set, since msg may have changed after the lock above was released.
    a.set([](App& r) {
        if (r.msg.starts_with(kJobFailed)) r.setMsg("");
    });
}

}  // namespace app
