// The archive area as the program installs it: libarchive and the libraries
// it brings are loaded from the archive module only when an update is
// unpacked or a report zipped, never at rest.
#pragma once

#include "native/areas.h"

namespace native {

// Loads the module on the first call. A module that does not load fails
// that call and every later one with the reason; nothing else is affected.
const zt_archive_area* archiveModule();

}  // namespace native
