#include "app/desktop_start.h"

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/desktop_calls.h"
#include "app/package_signals.h"
#include "app/show_mode.h"
#include "app/test_hooks.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "core/app_calls.h"
#include "core/build_settings.h"
#include "core/config.h"
#include "core/data_dir.h"
#include "core/instance.h"
#include "install/autostart.h"
#include "install/legacy.h"
#include "install/location.h"
#include "install/menu_entry.h"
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

std::string quotedList(const std::vector<std::string>& files) {
    std::string out;
    for (const auto& f : files) out += (out.empty() ? "" : ", ") + base::format("%q", f);
    return out;
}

// A second start hands its files, or just its wish to be seen, to the
// instance that runs, and ends. Files it could not hand over are the error,
// and never printed here: the running instance may print them yet.
base::Error handOverToRunningInstance(const std::vector<std::string>& files) {
    if (!files.empty()) {
        if (zt_post_files(joinLines(files).c_str()) == 1) {
            base::logf("помощник уже работает — передаю ему файлы");
            return {};
        }
        return base::errorf(
            "помощник уже работает, но не принял файлы — они не напечатаны: %s; откройте окно Tolvane и "
            "перетащите их в него",
            quotedList(files));
    }
    base::logf("помощник уже работает — прошу его открыть окно");
    zt_post_show();
    return {};
}

// TOLVANE_QUIET=1 (set by the update hand-off) starts without the window;
// that value must not reach the processes this one starts later. Any other
// value is not ours to take away.
bool takeQuietFlag() {
    const char* quiet = std::getenv("TOLVANE_QUIET");
    bool on = quiet && std::string(quiet) == "1";
    if (on) ::unsetenv("TOLVANE_QUIET");
    return on;
}

// A copy started from the Trash must not start again at the next login; an
// entry that starts another copy, the installed one, stays. True when this
// copy runs from the Trash and the start ends here.
bool leftTheTrash() {
    if (core::serviceMode()) return false;
    if (!install::inTrash(install::selfBundle().path)) return false;
    install::AutostartResult r = install::autostart(3);
    if (r.status > 0)
        base::logf("запущен из Корзины: автозапуск оставлен — он запускает не эту копию (%d), выхожу",
                   r.status);
    else
        base::logf("запущен из Корзины: автозапуск снят (%d, %v), выхожу", r.status, r.error);
    return true;
}

}  // namespace

int runApp(const std::vector<std::string>& files) {
    // Before anything that can start a process: none of them inherits the hooks.
    (void)takeTestHooks();
    if (leftTheTrash()) return 0;
    const core::InstanceLock instance = core::takeInstance();
    if (instance.state == core::InstanceLock::HeldElsewhere) {
        // A service has no window to bring forward; its manager sees the start fail.
        if (core::serviceMode())
            return core::commandFailed(
                "с этой папкой данных уже работает другой помощник (%s), второй не запускаю", core::appDir());
        if (base::Error e = handOverToRunningInstance(files)) return core::commandFailed("%v", e);
        return 0;
    }
    // Without any lock a second agent could start beside this one and print every job twice.
    if (instance.state == core::InstanceLock::Unavailable)
        return core::commandFailed(
            "Tolvane не запущен: не удалось взять блокировку от второго запуска (%s). Проверьте права на эти "
            "файлы и папки и запустите Tolvane снова.",
            instance.problem);

    // A crash between writing a file and renaming it leaves its temporary
    // sibling; nothing reads those, so each start clears the dead writers' ones.
    watchPackageSignals();
    base::removeStaleTemps(core::appDir());
    base::removeStaleTemps(core::dataFile("drop-last"));

    // The service has no desktop of its own: no earlier versions to stop, no
    // menu entry, and it starts from wherever the unit names.
    const bool desktop = !core::serviceMode();
    std::string note = desktop ? install::stopLegacy() : "";

    // One record for the life of the process.
    static core::Config cfg = core::loadConfig();
    bool paired = cfg.paired();
    // Where the bundle cannot start itself matters more than what is left of the old one.
    if (std::string place = desktop ? install::locationNote(install::selfBundle()) : ""; !place.empty())
        note = place;
    if (desktop) install::ensureMenuEntry();
    {
        std::lock_guard lock(theApp().mu);
        theApp().cfg = &cfg;
        theApp().paired = paired;
        theApp().note = note;
    }
    base::logf("помощник %s запущен, привязан: %v", core::kVersion, paired);

    installUpdateCalls();
    update::startupUpdate(cfg);
    installDesktopCalls();
    int show = loadShow();
    bool quiet = takeQuietFlag();
    if (!files.empty()) zt_open_files(joinLines(files).c_str());
    // Once the window has started it calls goStarted, which starts the agent
    // or the unpaired mode (App::start, agent_start.cpp).
    zt_app_run(quiet ? 1 : 0, show);
    // The background tasks still run and wait on the process clock; the
    // static destructors would take their state away under them (and the
    // clock's condition variable waits for its waiters), so the process ends
    // here without running them.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace app
