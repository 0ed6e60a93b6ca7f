// The one symbol libtolvane-archive.so shows its loader (native/loader).
#include "native/archive/archive_area.h"

extern "C" __attribute__((visibility("default"))) const zt_archive_area* zt_archive_entry(void) {
    return native::libarchiveArea();
}
