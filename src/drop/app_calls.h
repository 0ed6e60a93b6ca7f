// What the drop code reads and sets on the app record. The app installs them
// at start, so the drop code never sees the record or its lock; until then
// each does nothing.
#pragma once

#include <string>

#include "base/call.h"
#include "core/config.h"

namespace drop {

struct AppCalls {
    // The run's configuration; nullptr before the desktop start has loaded it.
    base::Call<const core::Config*()> config;
    // Marks a window batch as running; false when one runs already. Without
    // the app none can run.
    base::Call<bool()> beginBatch{[] { return true; }};
    base::Call<void()> endBatch;
    // Shows a dropped batch's text on the status line the user sees (the
    // window's message when paired, else the panel's line), then pushes;
    // failed draws it as a failure.
    base::Call<void(const std::string& text, bool failed)> setDrop;
    // The same for the panel's own line: a setting refused or not saved, the
    // printer to choose. A printer chosen for the seller clears only this one.
    base::Call<void(const std::string& text, bool failed)> setPanelLine;
    // The drop's printer was chosen, by the seller or for them; pushes.
    base::Call<void(bool bySeller)> printerChosen;
    // Renders the record again.
    base::Call<void()> push;
    // One sentence of why the printer failed and what to do, from a look at
    // it after the failure; "" keeps the printer's own error.
    base::Call<std::string(const std::string& printerID)> explainFailure;
    // A dropped file printed so many labels on that printer.
    base::Call<void(const std::string& printerID, int labels)> printed;
};

AppCalls& appCalls();

}  // namespace drop
