/*
 * Binds the drop code's call table to one App and shows the panel's part of it back. The config
 * and batch callbacks take a.mu themselves; dropPanelView takes no lock and relies on its
 * caller's.
 */
#include "app/drop_side.h"

#include "app/printer_doctor.h"
#include "app/trouble.h"
#include "drop/app_calls.h"

namespace app {

// The lambdas hold a by reference, so a has to outlive the last call made through them.
void installDropCalls(App& a) {
    drop::AppCalls& calls = drop::appCalls();
    calls.config.set([&a] {
        std::lock_guard lock(a.mu);
        return a.cfg;
    });
    // The test and the set share one lock, so of two batches that start together one gets true and
    // the other is refused until endBatch.
    calls.beginBatch.set([&a] {
        std::lock_guard lock(a.mu);
        if (a.dropPanel.busy) return false;
        a.dropPanel.busy = true;
        return true;
    });
    calls.endBatch.set([&a] {
        std::lock_guard lock(a.mu);
        a.dropPanel.busy = false;
    });
    calls.setDrop.set(
        [&a](const std::string& text, bool failed) { a.setDrop(text, failed, LineFrom::dropJob); });
    calls.setPanelLine.set(
        [&a](const std::string& text, bool failed) { a.setDrop(text, failed, LineFrom::dropPanel); });
    calls.printerChosen.set([&a](bool bySeller) { a.dropPrinterChosen(bySeller); });
    calls.push.set([&a] { a.push(); });
    calls.explainFailure.set(doctorSentence);
    calls.printed.set([&a](const std::string& printerID, int labels) { labelPrinted(a, printerID, labels); });
}

drop::panelState dropPanelView(const App& a) {
    return {.printers = a.printers,
            .names = a.names,
            .text = a.dropPanel.text,
            .busy = a.dropPanel.busy,
            .pairOpen = a.pairing.open};
}

}  // namespace app
