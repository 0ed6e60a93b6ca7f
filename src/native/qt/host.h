// What the window layer reaches of whoever installed it: the go callbacks
// and the log, both handed over with zt_window_entry.
#pragma once

#include <string>

#include "native/areas.h"

namespace ztqt {

// Keeps host (which outlives the layer); nullptr goes back to no callbacks
// and the log on standard error.
void setHost(const zt_host* host);
const zt_callbacks& go();
void logLine(const std::string& line);

}  // namespace ztqt
