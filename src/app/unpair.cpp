/*
 * Forgets the pairing under the lock, then shows the window with the given message.
 */
#include "app/app.h"
#include "base/log.h"
#include "native/bridge.h"

namespace app {

void App::unpair(const std::string& message) {
    {
        std::lock_guard lock(mu);
        cfg->setAuth("", "");
        if (base::Error e = cfg->save()) base::logf("настройки не сохранены: %v", e);
        paired = false;
        agentOn = false;
        setMsg("");
        settings.clear();
        trouble = {};
        pairing.msg = message;
        pairing.open = true;
    }
    push();
    zt_ui_show();
    // startUnpaired locks mu itself and returns at once while paired is still true.
    tasks.spawn([this] { startUnpaired(); });
}

}  // namespace app
