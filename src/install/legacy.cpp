/*
 * Clears away the earlier version at a desktop start: its login entry, the processes that run its
 * program and its bundles. stopLegacy drives the steps in that order and returns at most one note,
 * for what the user must finish by hand. Old processes are recognised by the path of their
 * executable, and the running program, its watcher and the bundle that holds it are left out.
 */
#include "install/legacy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "base/files.h"
#include "base/log.h"
#include "core/data_dir.h"
#include "install/autostart.h"
#include "install/location.h"
#include "install/places.h"
#include "native/bridge.h"

namespace install {
namespace {

// Starting at ".app" lets a bundle of whatever name match in whatever folder, while a bare
// /home/u/bin/zentrel does not.
constexpr std::string_view kOldSuffix = ".app/Contents/MacOS/zentrel";
constexpr std::string_view kOldTool = "/usr/local/bin/zentrel";
constexpr const char* kOldBundle = "Помощник печати Tolvane.app";
const char* const kShortcuts[] = {"Помощник печати Tolvane.command",
                                  "Удалить Помощник печати Tolvane.command"};

constexpr const char* kShortcutNote =
    "Ярлыки прежней версии с окончанием .command в «~/Applications» больше не нужны, их можно перетащить в "
    "Корзину.";
constexpr const char* kBundleNote =
    "Прежний «Помощник печати Tolvane» больше не нужен: перетащите его из «~/Applications» в Корзину.";

bool switchedOn(const char* variable) {
    const char* v = std::getenv(variable);
    return v && std::string_view(v) == "1";
}

// lstat looks at the link itself, so a link whose target is gone still counts as there and gets
// cleaned up.
bool lexists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The folders an earlier version was put in: the system's and the home one.
std::vector<std::string> applicationFolders() {
    std::vector<std::string> out = {"/Applications"};
    // Without a home folder only the system's one is searched.
    if (std::string home = core::homeDir(); !home.empty())
        out.push_back(base::joinPath(home, "Applications"));
    return out;
}

// watcher stays 0 unless the variable is "1", so a parent that merely runs the old program is not
// spared.
Ours ourselves() {
    Ours ours{::getpid(), 0, exeOf(::getpid())};
    // The version that handed over watches this one from its parent process.
    if (switchedOn("TOLVANE_WATCHDOG")) ours.watcher = ::getppid();
    return ours;
}

// Empty when the path does not resolve, as with a dangling link; holdsUs then answers false.
std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : "";
}

// An earlier version updated in place keeps its bundle name: that bundle
// may be the one running now.
bool holdsUs(const std::string& oldBundle, const Bundle& self) {
    std::string real = resolved(oldBundle);
    // The added slash keeps "/a/Old.app" from claiming "/a/Old.app2".
    return !real.empty() && !self.path.empty() && (self.path == real || self.path.starts_with(real + "/"));
}

// Each process is signalled only while it still runs the file it was listed with.
void stopOldProcesses() {
    const std::vector<ProcessRecord> processes = listProcesses();
    // A process number can pass to another program after the listing. oldPIDs gives only numbers,
    // so the record is found again for the path that terminateIfStill needs.
    for (pid_t pid : oldPIDs(processes, ::getuid(), ourselves()))
        for (const auto& p : processes)
            if (p.pid == pid && terminateIfStill(pid, p.exe))
                base::logf("остановлен «Помощник печати», процесс %d", pid);
}

}  // namespace

std::vector<std::string> oldBundles() {
    std::vector<std::string> out;
    for (const auto& folder : applicationFolders()) out.push_back(base::joinPath(folder, kOldBundle));
    return out;
}

std::vector<std::string> oldShortcuts() {
    std::vector<std::string> out;
    for (const auto& folder : applicationFolders())
        for (const char* name : kShortcuts) out.push_back(base::joinPath(folder, name));
    return out;
}

std::vector<pid_t> oldPIDs(const std::vector<ProcessRecord>& processes, uid_t uid, const Ours& ours) {
    std::vector<pid_t> out;
    for (const auto& p : processes) {
        // With ours {100, 99} process 99 is skipped; with {100, 0} it is judged by its path like
        // the others.
        if (p.uid != uid || p.pid == ours.pid || (ours.watcher != 0 && p.pid == ours.watcher)) continue;
        // Needed when this program itself runs under an old name: other processes of the same file
        // are left alone too.
        if (p.exe == ours.exe) continue;
        if (p.exe.ends_with(kOldSuffix) || p.exe == kOldTool) out.push_back(p.pid);
    }
    return out;
}

std::string migrateOld(const std::string& entry, const std::vector<std::string>& shortcuts) {
    if (!entry.empty() && lexists(entry)) {
        removeLegacyAgent(entry);
        base::logf("снят автозапуск прежней версии: %s", entry);
    }
    // Shortcuts are reported and not removed; one note covers them all.
    for (const auto& s : shortcuts)
        if (lexists(s)) return kShortcutNote;
    return "";
}

std::string stopLegacy() {
    std::string note = migrateOld(plistPath(), oldShortcuts());
    // Comes after migrateOld on purpose: the switch spares processes and bundles, but the old
    // login entry is gone already and the shortcut note is kept.
    if (switchedOn("ZENTREL_NO_LEGACY")) return note;
    stopOldProcesses();
    const Bundle self = selfBundle();
    for (const auto& bundle : oldBundles()) {
        if (!lexists(bundle) || holdsUs(bundle, self)) continue;
        char err[512] = {};
        if (zt_trash(bundle.c_str(), err, sizeof err) == 1) {
            base::logf("прежняя программа убрана в Корзину: %s", bundle);
        } else {
            base::logf("прежняя программа не убралась в Корзину: %s: %s", bundle, err);
            // Replaces a shortcut note, since only one can be returned.
            note = kBundleNote;
        }
    }
    return note;
}

}  // namespace install
