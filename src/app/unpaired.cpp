// The unpaired mode: printers stay fresh for drop printing until a pairing
// succeeds.
#include "app/app.h"
#include "app/desktop_calls.h"
#include "base/log.h"

namespace app {

void App::startUnpaired() {
    {
        std::lock_guard lock(mu);
        if (waitOn || paired) return;
        waitOn = true;
    }
    base::logf("не привязан: печатаю перетащенные файлы, привязка — кнопкой «Подключить Norvessa»");
    startUpdater(*cfg);
    tasks.spawn([this] {
        for (;;) {
            {
                std::lock_guard lock(mu);
                if (paired) {
                    waitOn = false;
                    return;
                }
            }
            refreshPrinters();
            if (!tasks.sleep(std::chrono::seconds(60))) return;
        }
    });
}

}  // namespace app
