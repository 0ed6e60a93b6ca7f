#include "native/system/autostart_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/desktop_entry.h"
#include "base/files.h"
#include "base/format.h"
#include "base/strings.h"
#include "core/build_settings.h"
#include "core/process.h"
#include "install/places.h"

namespace native::system {
namespace {

constexpr size_t kEntryLimit = 64 * 1024;
// The user's own switches: a desktop's settings turn the entry off with one of these.
const char* const kSwitches[] = {"Hidden", "X-GNOME-Autostart-enabled"};

bool isExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// TryExec is an absolute path or a name looked up in PATH.
bool findsProgram(const std::string& tryExec) {
    if (tryExec.find('/') != std::string::npos) return isExecutableFile(tryExec);
    const char* path = std::getenv("PATH");
    for (const auto& dir : base::split(path ? path : "", ":"))
        if (!dir.empty() && isExecutableFile(base::joinPath(dir, tryExec))) return true;
    return false;
}

std::map<std::string, std::string> readKeys(const std::string& entry) {
    auto text = base::readFile(entry, kEntryLimit);
    if (!text) return {};
    return base::entryKeys(*text, "Desktop Entry");
}

std::string reason(int err) { return base::asciiLower(std::strerror(err)); }

Outcome failure(const std::string& text) { return {-1, base::Error(text)}; }

// 0 or the errno that keeps the folder from being there.
int makeFolder(const std::string& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (base::mkdirAll(dir, 0700)) return errno ? errno : EIO;
    return 0;
}

Outcome entryText(std::string& text) {
    auto self = core::selfPath();
    if (!self) return failure("автозапуск не включён: не удалось узнать путь программы");
    auto exec = base::execArgument(*self);
    if (!exec)
        return failure(
            base::format("автозапуск не включён: в пути программы %q есть управляющий символ, "
                         "переместите Tolvane в папку с обычным именем",
                         *self));
    text = "[Desktop Entry]\nType=Application\nName=Tolvane\n";
    text += "TryExec=" + base::entryValue(*self) + "\n";
    text += "Exec=env " + std::string(core::kLaunchedAtLoginEnv) + "=1 " + *exec + "\n";
    return {};
}

}  // namespace

int entryStatus(const std::string& entry) {
    struct stat st;
    if (::lstat(entry.c_str(), &st) != 0) return errno == ENOENT ? 0 : 3;
    auto text = base::readFile(entry, kEntryLimit);
    if (!text) return 3;
    auto keys = base::entryKeys(*text, "Desktop Entry");
    if (auto it = keys.find("TryExec"); it != keys.end() && !findsProgram(it->second)) return 3;
    if (keys["Hidden"] == "true" || keys["X-GNOME-Autostart-enabled"] == "false") return 2;
    return 1;
}

Outcome registerEntry() {
    const std::string entry = install::autostartEntry();
    if (entry.empty()) return failure("автозапуск не включён: не найдена домашняя папка");
    std::string text;
    if (Outcome o = entryText(text); o.status < 0) return o;
    auto old = readKeys(entry);
    for (const char* key : kSwitches)
        if (auto it = old.find(key); it != old.end())
            text += std::string(key) + "=" + base::entryValue(it->second) + "\n";
    const std::string dir = base::dirName(entry);
    if (int err = makeFolder(dir))
        return failure(
            base::format("автозапуск не включён: не удалось создать папку %s: %s", dir, reason(err)));
    if (base::Error e = base::writeFileAtomic(entry, text))
        return failure(base::format("автозапуск не включён: не удалось записать %s: %v", entry, e));
    return {entryStatus(entry), {}};
}

Outcome unregisterEntry() {
    const std::string entry = install::autostartEntry();
    if (entry.empty()) return failure("автозапуск не снят: не найдена домашняя папка");
    if (::unlink(entry.c_str()) != 0 && errno != ENOENT)
        return failure(base::format("автозапуск не снят: не удалось удалить %s: %s", entry, reason(errno)));
    return {entryStatus(entry), {}};
}

}  // namespace native::system
