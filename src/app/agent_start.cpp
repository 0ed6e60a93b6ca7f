// What runs once the window has started (its goStarted callback): the paired
// agent, which starts the job loop (job_loop.cpp) and its companions, or the
// unpaired mode (unpaired.cpp).
#include "app/app.h"
#include "app/backup_side.h"
#include "app/desktop_calls.h"
#include "app/login_item.h"
#include "app/support_side.h"
#include "native/bridge.h"

namespace app {

void App::start() {
    push();
    startNetworkPrinters();
    bool isPaired;
    {
        std::lock_guard lock(mu);
        isPaired = paired;
    }
    if (isPaired) {
        startAgent();
    } else {
        startUnpaired();
        ensureAutostart(*this);
    }
}

void App::startAgent() {
    {
        std::lock_guard lock(mu);
        if (agentOn) return;
        agentOn = true;
    }
    tasks.spawn([this] { refreshPrinters(); });
    tasks.spawn([this] { poll(); });
    tasks.spawn([this] { ensureAutostart(*this); });
    startUpdater(*cfg);
    startBackups(*this);
    desktopCalls().chatNew.set([](int unread) { zt_chat_new(unread); });
    desktopCalls().pushUI.set([] { theApp().push(); });
    desktopCalls().showNotice.set(showNoticeNatively);
    startSupportLoops();
}

}  // namespace app
