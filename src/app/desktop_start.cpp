#include "app/desktop_start.h"

#include <cstdlib>

#include "app/app.h"
#include "app/hooks.h"
#include "app/show_mode.h"
#include "base/format.h"
#include "base/log.h"
#include "core/build_settings.h"
#include "core/config.h"
#include "core/instance.h"
#include "install/autostart.h"
#include "install/location.h"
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
// instance that runs, and ends. Files it could not hand over are reported
// and never printed here: the running instance may print them yet.
[[noreturn]] void handOverToRunningInstance(const std::vector<std::string>& files) {
    if (!files.empty()) {
        if (zt_post_files(joinLines(files).c_str()) == 1) {
            base::logf("помощник уже работает — передаю ему файлы");
            std::exit(0);
        }
        base::fatalf(
            "помощник уже работает, но не принял файлы — они не напечатаны: %s; откройте окно Tolvane и "
            "перетащите их в него",
            quotedList(files));
    }
    base::logf("помощник уже работает — прошу его открыть окно");
    zt_post_show();
    std::exit(0);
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

// A copy started from the Trash must not start again at the next login.
void leaveIfInTrash() {
    if (!install::inTrash(install::selfBundle().path)) return;
    install::AutostartResult r = install::autostart(2);
    base::logf("запущен из Корзины: автозапуск снят (%d, %v), выхожу", r.status, r.error);
    std::exit(0);
}

}  // namespace

void runApp(const std::vector<std::string>& files) {
    leaveIfInTrash();
    const core::InstanceLock instance = core::takeInstance();
    if (instance.state == core::InstanceLock::HeldElsewhere) handOverToRunningInstance(files);
    // Without any lock a second agent could start beside this one and print every job twice.
    if (instance.state == core::InstanceLock::Unavailable)
        base::fatalf(
            "Tolvane не запущен: не удалось взять блокировку от второго запуска (%s). Проверьте права на эти "
            "файлы и папки и запустите Tolvane снова.",
            instance.problem);

    // One record for the life of the process.
    static core::Config cfg = core::loadConfig();
    bool paired = cfg.paired();
    std::string note = install::locationNote(install::selfBundle());
    {
        std::lock_guard lock(theApp().mu);
        theApp().cfg = &cfg;
        theApp().paired = paired;
        theApp().note = note;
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
