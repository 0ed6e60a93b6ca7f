#include <atomic>

#include "app/desktop_calls.h"
#include "printers/print_lock.h"
#include "update/app_calls.h"
#include "update/check_update.h"

namespace app {

namespace {

std::atomic<bool> g_updaterOn{false};

}  // namespace

// The window calls are looked up at each call: the start-up step of the
// updater runs before the desktop start installs them.
void installUpdateCalls() {
    g_updaterOn = true;
    update::AppCalls& calls = update::appCalls();
    calls.pauseWork.set(printers::pauseWork);
    calls.resumeWork.set(printers::resumeWork);
    calls.hideUI.set([] { desktopCalls().hideUI(); });
    calls.unhideUI.set([] { desktopCalls().unhideUI(); });
}

void startUpdater(const core::Config& cfg) {
    if (!g_updaterOn) return;
    update::startUpdateLoop(cfg);
}

}  // namespace app
