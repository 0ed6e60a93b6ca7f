/*
 * Judges from three environment variables whether a screen is available and, if not, selects Qt's
 * offscreen platform, which has to happen before the application object is constructed.
 */
#include "native/qt/headless.h"

#include <cstdlib>

#include "native/qt/host.h"

namespace ztqt {

namespace {

// An empty value counts as unset.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool isHeadless() { return !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM"); }

void useOffscreenPlatformWhenHeadless() {
    if (!isHeadless()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    logLine(
        "экрана нет (ни DISPLAY, ни WAYLAND_DISPLAY): окно работает без экрана, печать "
        "идёт как обычно");
}

}  // namespace ztqt
