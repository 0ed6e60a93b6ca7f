#include "install/commands.h"

#include <cstdio>

#include "base/format.h"
#include "core/data_dir.h"
#include "install/autostart.h"
#include "install/menu_entry.h"

namespace install {
namespace {

void printLine(const std::string& line) { std::printf("%s\n", line.c_str()); }

}  // namespace

int autostartCommand(core::Config&, const core::Args&) {
    auto place = installAutostart();
    if (!place) return core::commandFailed("%v", place.error());
    printLine("Автозапуск: " + *place);
    return 0;
}

int uninstallCommand(core::Config&, const core::Args&) {
    removeMenuEntry();
    if (base::Error e = removeAutostart()) return core::commandFailed("%v", e);
    printLine("Автозапуск снят. Папку с настройками можно удалить: " + core::appDir());
    return 0;
}

int loginItem() {
    AutostartResult r = autostart(0);
    printLine(base::format("%s %v", statusText(r.status), r.error));
    return 0;
}

}  // namespace install
