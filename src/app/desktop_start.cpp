#include "app/desktop_start.h"

#include <cstdlib>

#include "app/app.h"
#include "app/hooks.h"
#include "app/show_mode.h"
#include "base/log.h"
#include "core/build_settings.h"
#include "core/config.h"
#include "core/instance.h"
#include "native/bridge.h"
#include "update/startup.h"

namespace app {
namespace {

std::string joinLines(const std::vector<std::string>& files) {
    std::string out;
    for (const auto& f : files) {
        if (!out.empty()) out += '\n';
        out += f;
    }
    return out;
}

// A second start hands its files, or just its wish to be seen, to the
// instance that runs, and ends.
[[noreturn]] void handOverToRunningInstance(const std::vector<std::string>& files) {
    if (!files.empty() && zt_post_files(joinLines(files).c_str()) == 1) {
        base::logf("помощник уже работает — передаю ему файлы");
        std::exit(0);
    }
    base::logf("помощник уже работает — прошу его открыть окно");
    zt_post_show();
    std::exit(0);
}

// TOLVANE_QUIET=1 (set by the update hand-off) starts without the window;
// the variable must not reach the processes this one starts later.
bool takeQuietFlag() {
    const char* quiet = std::getenv("TOLVANE_QUIET");
    bool on = quiet && std::string(quiet) == "1";
    if (quiet) ::unsetenv("TOLVANE_QUIET");
    return on;
}

}  // namespace

void runApp(const std::vector<std::string>& files) {
    if (!core::acquireInstance()) handOverToRunningInstance(files);

    // One record for the life of the process.
    static core::Config cfg = core::loadConfig();
    bool paired = cfg.paired();
    {
        std::lock_guard lock(theApp().mu);
        theApp().cfg = &cfg;
        theApp().paired = paired;
    }
    base::logf("помощник %s запущен, привязан: %v", core::kVersion, paired);

    installUpdateHooks();
    update::startupUpdate(cfg);
    installDesktopHooks();
    int show = loadShow();
    bool quiet = takeQuietFlag();
    if (!files.empty()) zt_open_files(joinLines(files).c_str());
    zt_app_run(quiet ? 1 : 0, show);
}

}  // namespace app

extern "C" void goStarted(void) {
    app::theApp().tasks.spawn([] {
        app::App& a = app::theApp();
        a.push();
        bool paired;
        {
            std::lock_guard lock(a.mu);
            paired = a.paired;
        }
        if (paired)
            a.startAgent();
        else
            a.startUnpaired();
    });
}

extern "C" void goWindowOpened(void) {
    app::theApp().tasks.spawn([] {
        app::theApp().refreshPrinters();
        app::theApp().push();
    });
}
