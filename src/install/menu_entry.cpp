/*
 * Keeps the user's menu entry and icon in step with the running bundle. ensureMenuEntry first
 * rules out places that must not be registered, then restores a missing icon, and writes the entry
 * only when pointsAt finds that it does not name this executable. Failures are logged and not
 * returned, so a caller goes on without the menu entry.
 */
#include "install/menu_entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/desktop_entry.h"
#include "base/files.h"
#include "base/log.h"
#include "core/build_settings.h"
#include "core/data_dir.h"
#include "core/process.h"
#include "install/places.h"
#include "printers/run_tool.h"

namespace install {
namespace {

constexpr size_t kEntryLimit = 64 * 1024;

// What the applications menu shows and searches besides the name; the same
// lines as packaging/tolvane.desktop.
constexpr const char* kMenuEntryWords =
    "GenericName=Печать этикеток\n"
    "Comment=Печатает этикетки из веб-приложения и файлы PDF и картинки на термопринтере\n"
    "Keywords=этикетка;этикетки;термопринтер;принтер;печать;TSPL;ZPL;label;printer;\n";

// Fails only when execArgument cannot express the path in an Exec line.
base::Result<std::string> entryText(const std::string& exe) {
    auto quoted = base::execArgument(exe);
    if (!quoted) return base::fail(quoted.error());
    std::string text =
        "[Desktop Entry]\nType=Application\nName=Tolvane\n" + std::string(kMenuEntryWords) + "Icon=tolvane\n";
    text += "TryExec=" + base::entryValue(exe) + "\n";
    // env sets the variable for this launch alone, which lets the program tell a start from this
    // entry. The quoted path has its percent signs doubled, while the desktop replaces %F with the
    // chosen files.
    text += "Exec=env " + std::string(core::kOpenWithEnv) + "=1 " + *quoted + " %F\n";
    text += "Terminal=false\nCategories=Office;\nMimeType=application/pdf;image/png;image/jpeg;\n";
    text += "StartupNotify=false\n";
    return text;
}

bool pointsAt(const std::string& entry, const std::string& exe) {
    auto text = base::readFile(entry, kEntryLimit);
    // Only TryExec is compared, so a user's changes to other keys survive. An entry that cannot be
    // read counts as not ours and is written anew.
    return text && base::entryKeys(*text, "Desktop Entry")["TryExec"] == exe;
}

void unlinkOurs(const std::string& path) {
    // An empty path means there is no data folder. A file that is already gone is the wanted
    // result, so ENOENT is not logged.
    if (!path.empty() && ::unlink(path.c_str()) != 0 && errno != ENOENT)
        base::logf("меню: не удалось удалить %s: %s", path, std::strerror(errno));
}

}  // namespace

std::string menuIcon() {
    std::string data = core::dataHome();
    return data.empty() ? "" : base::joinPath(data, "icons/hicolor/scalable/apps/tolvane.svg");
}

void ensureMenuEntry() {
    auto exe = core::selfPath();
    if (exe) ensureMenuEntry(bundleOf(*exe), *exe);
}

void ensureMenuEntry(const Bundle& self, const std::string& exe) {
    const std::string entry = menuEntry();
    // A package brings the system's own entry, which must not be shadowed.
    if (!self.inBundle || notInstalled(self.path) || packaged(self) || entry.empty()) return;
    // Done before the entry is looked at, so a lost icon comes back even when the entry is
    // current. A failure here does not hold up the entry.
    if (const std::string icon = menuIcon(); !base::pathExists(icon))
        if (base::Error e = base::writeFileAtomic(icon, kIconSvg, 0644))
            base::logf("меню: значок не записан: %v", e);
    if (pointsAt(entry, exe)) return;
    auto text = entryText(exe);
    if (!text) return;  // a path the format cannot carry; the login item says so
    if (base::Error e = base::writeFileAtomic(entry, *text, 0644)) {
        base::logf("меню: %s не записан: %v", entry, e);
        return;
    }
    // Without the tool the desktop reads the folder itself, only later.
    (void)printers::runTool(std::nullopt, "update-desktop-database", {base::dirName(entry)});
}

void removeMenuEntry() {
    unlinkOurs(menuEntry());
    unlinkOurs(menuIcon());
}

}  // namespace install
