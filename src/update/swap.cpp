/*
 * Puts an unpacked update in place of the running bundle by renames, so that the old bundle can be
 * brought back. swapInto unpacks into "new" under the update root, writes the pending record, then
 * has replaceFile trade the bundles and set the old one aside under "previous". installInto wraps
 * this with pausing work, reporting a failure, and the restart or handoff that follows success.
 * finishSwap and dropUnswapped serve a later start: from what a stopped swap left on disk, they
 * complete it or clear it away.
 */
#include "update/swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "core/build_settings.h"
#include "core/data_dir.h"
#include "install/location.h"
#include "update/app_calls.h"
#include "update/handoff.h"
#include "update/report.h"
#include "update/untar.h"

namespace update {
namespace {

// The new bundle must be a real folder (not a link) with an executable main program.
bool holdsProgram(const std::string& bundle) {
    // lstat does not follow a link, so a linked bundle folder is refused; stat below does follow
    // one for the program. Any one execute bit is enough: 0755 & 0111 is nonzero, 0644 & 0111 is
    // 0.
    struct stat st {};
    if (::lstat(bundle.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::string exe = base::joinPath(bundle, "Contents/MacOS/Tolvane");
    return ::stat(exe.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(base::now().time_since_epoch()).count();
}

}  // namespace

// Best effort: the error code is dropped and a missing path counts as done, so callers use it on
// folders that may not exist.
void removeAll(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// A sibling of the bundle: "/a/Tolvane.app" gives "/a/.Tolvane-update". Renames work only within
// one file system, which staying in the same parent folder normally ensures.
std::string updateRoot(const std::string& bundle) {
    return base::joinPath(base::dirName(bundle), ".Tolvane-update");
}

// Returns an empty error on success. The folder that holds backup must already exist, and whatever
// stood at backup is lost even if a later step fails.
base::Error replaceFile(const std::string& from, const std::string& to, const std::string& backup) {
    removeAll(backup);
    // Where the file system can exchange two names at once, `to` is never
    // missing: a kill after the exchange leaves the old one at `from`.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        // After the exchange `from` names the old bundle, so this rename sets it aside. If that
        // fails, a second exchange gives both bundles their former names.
        if (std::rename(from.c_str(), backup.c_str()) == 0) return {};
        auto err = base::sysError("rename", from);
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
        return err;
    }
    // Reached when the exchange fails for whatever reason. Between these two renames nothing
    // stands at `to`; if the second one fails, the old bundle is moved back.
    if (std::rename(to.c_str(), backup.c_str()) != 0) return base::sysError("rename", to);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        // Taken before the next rename, which may overwrite errno.
        auto err = base::sysError("rename", from);
        std::rename(backup.c_str(), to.c_str());
        return err;
    }
    return {};
}

// Call it only when the running version is the record's To: then the bundle left in "new" is the
// old one, exchanged but not yet set aside. Before the exchange the same path holds the new one.
void finishSwap(const Pending& p) {
    std::string left = base::joinPath(updateRoot(p.Cur), "new/Tolvane.app");
    // An existing Prev means the old bundle is already aside, so repeated calls change nothing.
    if (base::pathExists(p.Prev) || !base::pathExists(left)) return;
    (void)base::mkdirAll(base::dirName(p.Prev), 0755);
    if (std::rename(left.c_str(), p.Prev.c_str()) != 0)
        base::logf("обновление: прежняя копия не встала в %s: %v", p.Prev, base::sysError("rename", left));
}

// For a record whose swap never began: "new" then holds at most an unused update. If a kill falls
// between the two removals, the leftover folder is cleared by the next swapInto.
void dropUnswapped(const Pending& p) {
    removePending();
    removeAll(base::joinPath(updateRoot(p.Cur), "new"));
    base::logf("обновление: замена на %s прервалась, не начавшись; пробую заново", p.To);
}

base::Result<Pending> swapIn(const std::string& archivePath, const release::Manifest& m) {
    return swapInto(install::selfBundle(), archivePath, m);
}

base::Result<Pending> swapInto(const install::Bundle& self, const std::string& archivePath,
                               const release::Manifest& m) {
    if (!self.inBundle)
        return base::fail("программа запущена не из Tolvane.app — обновляется только программа");
    if (install::notInstalled(self.path))
        return base::fail("программа открыта не из «~/Applications» — обновится, когда её туда перетащат");
    const std::string& bundle = self.path;
    std::string root = updateRoot(bundle);
    std::string fresh = base::joinPath(root, "new");
    // Clears what an earlier attempt left, so the check after unpacking cannot pass on an old
    // bundle.
    removeAll(fresh);
    if (auto err = base::mkdirAll(fresh, 0755))
        return base::fail(base::errorf("рядом с программой не записать (%w)", err));
    if (auto err = untar(archivePath, fresh)) {
        removeAll(fresh);
        return base::fail(base::errorf("архив обновления не распаковался: %w", err));
    }
    std::string unpacked = base::joinPath(fresh, "Tolvane.app");
    if (!holdsProgram(unpacked)) {
        removeAll(fresh);
        return base::fail("в архиве обновления нет Tolvane.app");
    }
    std::string previous = base::joinPath(root, "previous");
    // Emptied before the record is written: startupUpdate takes a missing Prev, while From is
    // running, as the sign that the swap never began.
    removeAll(previous);
    if (auto err = base::mkdirAll(previous, 0755)) return base::fail(err);
    // Keeps the bundle's own name, which may differ from the archive's fixed Tolvane.app.
    std::string prev = base::joinPath(previous, base::baseName(bundle));
    Pending record{std::string(core::kVersion),
                   m.Version,
                   bundle,
                   prev,
                   base::joinPath(bundle, "Contents/MacOS/Tolvane"),
                   "app",
                   unixNow(),
                   0};
    // The record comes first, so that whatever stops the swap, the next start
    // finds it: the new bundle is watched, a swap that never began is undone.
    if (auto err = writePending(record)) {
        removeAll(fresh);
        return base::fail(err);
    }
    // On failure the record goes too, or the next start would act on an update that is not in
    // place.
    if (auto err = replaceFile(unpacked, bundle, prev)) {
        removePending();
        removeAll(fresh);
        return base::fail(err);
    }
    // By now the old bundle is under "previous", so this removes only the emptied folder and any
    // extra files from the archive.
    removeAll(fresh);
    return record;
}

base::Error installUpdate(const core::Config& cfg, Download download, const release::Manifest& m) {
    return installInto(cfg, install::selfBundle(), std::move(download), m);
}

// Work is resumed here only if the swap fails. After success the archive is deleted and the
// download lock moved into a block of its own, so that it is gone before the restart or handoff,
// not at the end of the function.
base::Error installInto(const core::Config& cfg, const install::Bundle& self, Download download,
                        const release::Manifest& m) {
    appCalls().pauseWork();
    auto swapped = swapInto(self, download.path, m);
    if (!swapped) {
        appCalls().resumeWork();
        reportUpdateLater(cfg, std::string(core::kVersion), m.Version, "failed", swapped.error().text());
        return base::errorf("версия %s не встала: %w", m.Version, swapped.error());
    }
    ::unlink(download.path.c_str());
    { download::DownloadLock unpacked = std::move(download.lock); }
    // systemd starts the new bundle and knows its process; the new version
    // watches itself as after any start no old version watches.
    if (core::serviceMode()) {
        base::logf("обновление: %s → %s поставлено, служба перезапустится с новой версией", core::kVersion,
                   m.Version);
        restartByService();
    }
    base::logf("обновление: %s → %s поставлено, запускаю новую версию и жду её на связи", core::kVersion,
               m.Version);
    return handoff(cfg, *swapped);
}

}  // namespace update
