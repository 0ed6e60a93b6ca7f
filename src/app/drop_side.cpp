#include "app/drop_side.h"

#include "app/printer_doctor.h"

namespace app {

const core::Config* DropSide::config() {
    std::lock_guard lock(m_app.mu);
    return m_app.cfg;
}

bool DropSide::beginBatch() {
    std::lock_guard lock(m_app.mu);
    if (m_app.dropBusy) return false;
    m_app.dropBusy = true;
    return true;
}

void DropSide::endBatch() {
    std::lock_guard lock(m_app.mu);
    m_app.dropBusy = false;
}

std::string DropSide::explainFailure(const std::string& printerID) { return doctorSentence(printerID); }

drop::panelState dropPanel(const App& a) {
    return {.printers = a.printers,
            .names = a.names,
            .text = a.dropText,
            .busy = a.dropBusy,
            .pairOpen = a.pairOpen};
}

}  // namespace app
