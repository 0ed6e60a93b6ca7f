// zt_archive_* on libarchive: the whole of libtolvane-archive.so, and linked
// as it is into the tests that unpack or zip for real.
#pragma once

#include <string>
#include <string_view>

#include "native/areas.h"

namespace native {

const zt_archive_area* libarchiveArea();

}  // namespace native
