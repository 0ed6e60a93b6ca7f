// The web module's one export, and the log its code writes to: the window
// layer's, handed over with the call.
#include <atomic>
#include <string>

#include "native/qt/host.h"
#include "native/qt/web_module.h"

namespace ztqt {

std::unique_ptr<WebWindows> engineWindows(bool offscreen);

namespace {

std::atomic<void (*)(const char*)> logTo{nullptr};

}  // namespace

void logLine(const std::string& line) {
    if (auto log = logTo.load()) log(line.c_str());
}

}  // namespace ztqt

extern "C" [[gnu::visibility("default")]] ztqt::WebWindows* zt_web_entry(void (*log)(const char*),
                                                                         bool offscreen) {
    ztqt::logTo = log;
    return ztqt::engineWindows(offscreen).release();
}
