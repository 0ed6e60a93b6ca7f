// Which native areas a process runs with. The program installs the real ones
// at start; a test installs, by name, the fakes or real areas it wants.
#pragma once

#include "native/areas.h"

namespace native {

// nullptr leaves an area out: its zt_ functions then answer as a window
// that does not exist yet (do nothing, 0), and the system functions fail.
struct Areas {
    const zt_pdf_area* pdf = nullptr;
    const zt_usb_area* usb = nullptr;
    const zt_window_area* window = nullptr;
    const zt_system_area* system = nullptr;
    const zt_dnssd_area* dnssd = nullptr;
    const zt_archive_area* archive = nullptr;
};

// Replaces every area at once. Calls already inside an area finish there.
void install(const Areas& areas);

}  // namespace native
