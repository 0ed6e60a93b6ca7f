#include "install/commands.h"

#include <cstdio>

#include "base/format.h"
#include "base/log.h"
#include "core/data_dir.h"
#include "install/autostart.h"

namespace install {
namespace {

void printLine(const std::string& line) { std::printf("%s\n", line.c_str()); }

}  // namespace

void autostartCommand(core::Config&, const core::Args&) {
    auto place = installAutostart();
    if (!place) base::fatalf("%v", place.error());
    printLine("Автозапуск: " + *place);
}

void uninstallCommand(core::Config&, const core::Args&) {
    if (base::Error e = removeAutostart()) base::fatalf("%v", e);
    printLine("Автозапуск снят. Папку с настройками можно удалить: " + core::appDir());
}

void loginItem() {
    AutostartResult r = autostart(0);
    printLine(base::format("%s %v", statusText(r.status), r.error));
}

}  // namespace install
