#include "install/commands.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/format.h"
#include "core/build_settings.h"
#include "core/data_dir.h"
#include "install/autostart.h"
#include "install/menu_entry.h"

namespace install {
namespace {

void printLine(const std::string& line) { std::printf("%s\n", line.c_str()); }

// The web engine writes its start-up files under the desktop's data folder
// before it takes the profile in the settings folder; nothing else of ours
// lives there, so it goes with the program.
void removeWebEngineLeftovers() {
    const std::string data = core::dataHome();
    if (data.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(data + "/" + std::string(core::kAppFolderName), ignored);
}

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
    removeWebEngineLeftovers();
    printLine("Автозапуск снят. Папку с настройками можно удалить: " + core::appDir());
    return 0;
}

int loginItem() {
    AutostartResult r = autostart(0);
    printLine(base::format("%s %v", statusText(r.status), r.error));
    return 0;
}

}  // namespace install
