// The app record as the drop code sees it: the status line, the one window
// batch at a time, and the panel's part of the document.
#pragma once

#include "app/app.h"
#include "drop/app_side.h"
#include "drop/drop_ui.h"

namespace app {

class DropSide final : public drop::AppSide {
public:
    explicit DropSide(App& a) : m_app(a) {}

    const core::Config* config() override;
    bool beginBatch() override;
    void endBatch() override;
    void setDrop(const std::string& text) override { m_app.setDrop(text); }
    void push() override { m_app.push(); }
    std::string explainFailure(const std::string& printerID) override;

private:
    App& m_app;
};

// What the drop panel shows of a. Caller holds a.mu.
drop::panelState dropPanel(const App& a);

}  // namespace app
