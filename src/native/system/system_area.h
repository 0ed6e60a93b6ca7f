// The system area (autostart entry, Trash) for native::install. Plain POSIX:
// it needs no display and no event loop.
#pragma once

#include "native/areas.h"

namespace native {

const zt_system_area* realSystem();

}  // namespace native
