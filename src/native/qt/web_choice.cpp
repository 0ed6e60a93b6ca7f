// Which web windows this build makes.
#include <cstdlib>
#include <string_view>

#include "native/qt/host.h"
#include "native/qt/web_windows.h"

namespace ztqt {

#ifdef TOLVANE_WEBENGINE
std::unique_ptr<WebWindows> engineWindows(bool offscreen);
// Why the web engine would not start here; empty when it can.
QString engineCannotStart();

namespace {

bool browserAsked() {
    const char* value = std::getenv("ZENTREL_NO_WEBENGINE");
    return value && std::string_view(value) == "1";
}

}  // namespace
#endif

std::unique_ptr<WebWindows> makeWebWindows(bool offscreen) {
#ifdef TOLVANE_WEBENGINE
    if (!browserAsked()) {
        const QString why = engineCannotStart();
        if (why.isEmpty()) return engineWindows(offscreen);
        logLine("веб-окна открываются в браузере: " + why.toStdString());
    }
#endif
    return browserWindows(offscreen);
}

}  // namespace ztqt
