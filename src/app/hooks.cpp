/*
 * Holds the process's one hook table and fills it with the desktop's calls.
 */
#include "app/hooks.h"

#include "app/app.h"
#include "backup/hooks.h"
#include "native/bridge.h"

namespace app {

Hooks& hooks() {
    static Hooks h;
    return h;
}

void installDesktopHooks() {
    Hooks& h = hooks();
    // The push runs as a task of its own, so whoever saved the state does not wait for it.
    h.stateChanged.set([] { theApp().tasks.spawn([] { theApp().push(); }); });
    // Looks the hook up at each call, so a later set takes effect here too.
    backup::hooks().stateChanged = [] { hooks().stateChanged(); };
    h.openURL.set([](const std::string& url) { return zt_open_url(url.c_str()) == 1; });
    h.hideUI.set([] { zt_ui_hide(); });
    h.unhideUI.set([] { zt_ui_unhide(); });
}

}  // namespace app
