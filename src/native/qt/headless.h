// Machines without a screen: a print box in a cupboard is a real use, so the
// desktop app then runs on Qt's off-screen platform and keeps printing.
#pragma once

namespace ztqt {

// True when neither DISPLAY nor WAYLAND_DISPLAY names a display and no
// platform was chosen through QT_QPA_PLATFORM.
bool isHeadless();
// Chooses the off-screen platform for a headless machine and logs one line.
void useOffscreenPlatformWhenHeadless();

}  // namespace ztqt
