// The window area as the program installs it: loaded from the window module
// on first need, so commands and drop batches never load Qt.
#pragma once

#include "native/areas.h"

namespace native {

// The module gets go (which must outlive it) and the program's log. Until it
// is loaded, calls that need a window find none; starting the desktop app or
// signalling a running one loads it. A module that does not load is logged
// once, and the desktop app runs on without a window and keeps printing.
const zt_window_area* windowModule(const zt_callbacks* go);
// The same app without ever loading the window module: a system service,
// which has no desktop to show a window on.
const zt_window_area* noWindow(const zt_callbacks* go);

}  // namespace native
