// The app record as the drop code sees it: the status line, the one window
// batch at a time, and the panel's part of the document.
#pragma once

#include "app/app.h"
#include "drop/drop_ui.h"

namespace app {

// Points the drop code's calls up at a.
void installDropCalls(App& a);

// What the drop panel shows of a. Caller holds a.mu.
drop::panelState dropPanelView(const App& a);

}  // namespace app
