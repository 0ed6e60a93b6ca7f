#include "app/desktop_calls.h"

#include "app/app.h"
#include "app/drop_side.h"
#include "backup/app_calls.h"
#include "native/bridge.h"

namespace app {

DesktopCalls& desktopCalls() {
    static DesktopCalls calls;
    return calls;
}

void installDesktopCalls() {
    DesktopCalls& calls = desktopCalls();
    calls.stateChanged.set([] { theApp().tasks.spawn([] { theApp().push(); }); });
    backup::appCalls().stateChanged.set([] { desktopCalls().stateChanged(); });
    calls.openURL.set([](const std::string& url) { return zt_open_url(url.c_str()) == 1; });
    calls.hideUI.set([] { zt_ui_hide(); });
    calls.unhideUI.set([] { zt_ui_unhide(); });
    installDropCalls(theApp());
}

}  // namespace app
