// The window layer's one entry, exported by the window module; tests and the
// preview, which link the layer, call it directly.
#pragma once

#include "native/areas.h"

extern "C" const zt_window_area* zt_window_entry(const zt_host* host);
