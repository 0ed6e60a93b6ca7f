// What the drop code reads and sets on the app record. The app implements it,
// so the drop code never sees the record or its lock.
#pragma once

#include <string>

#include "core/config.h"

namespace drop {

class AppSide {
public:
    virtual ~AppSide() = default;
    // The run's configuration; nullptr before the desktop start has loaded it.
    virtual const core::Config* config() = 0;
    // Marks a window batch as running; false when one runs already.
    virtual bool beginBatch() = 0;
    virtual void endBatch() = 0;
    // Shows text on the status line the user sees (the window's message when
    // paired, else the panel's line), then pushes.
    virtual void setDrop(const std::string& text) = 0;
    // Renders the record again.
    virtual void push() = 0;
    // One sentence of why the printer failed and what to do, from a look at
    // it after the failure; "" keeps the printer's own error.
    virtual std::string explainFailure(const std::string& printerID) {
        (void)printerID;
        return "";
    }
};

}  // namespace drop
