#include <atomic>

#include "app/hooks.h"
#include "printers/print_lock.h"
#include "update/check_update.h"
#include "update/hooks.h"

namespace app {

namespace {

std::atomic<bool> g_updaterOn{false};

}  // namespace

// The window hooks are looked up at each call: the start-up step of the
// updater runs before the desktop start installs them.
void installUpdateHooks() {
    g_updaterOn = true;
    update::Hooks& h = update::hooks();
    h.pauseWork = printers::pauseWork;
    h.resumeWork = printers::resumeWork;
    h.hideUI = [] { hooks().hideUI(); };
    h.unhideUI = [] { hooks().unhideUI(); };
}

void startUpdater(const core::Config& cfg) {
    if (g_updaterOn) update::startUpdateLoop(cfg);
}

}  // namespace app
