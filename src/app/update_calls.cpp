#include <atomic>
#include <mutex>

#include "app/desktop_calls.h"
#include "base/log.h"
#include "core/data_dir.h"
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

// The service's program is read-only to it (ProtectSystem=strict): a swap
// could only fail halfway, so the service leaves updating to its installer.
void startUpdater(const core::Config& cfg) {
    if (!g_updaterOn) return;
    if (core::serviceMode()) {
        static std::once_flag once;
        std::call_once(once, [] { base::logf("обновление: служба сама не обновляется"); });
        return;
    }
    update::startUpdateLoop(cfg);
}

}  // namespace app
