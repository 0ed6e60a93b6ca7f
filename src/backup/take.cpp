/*
 * Fetches one archive into the backup folder and trims the list of kept ones. takeArchive records
 * the partial's path in the state and saves it before creating the file, then checks access and
 * room, downloads, verifies the digest, and moves the partial to its final name. Files that the
 * state does not record are neither overwritten nor replaced, and old copies are deleted through
 * removeOwn, which refuses links, folders and unfit names. Later changes to the state stay in
 * memory until the caller saves it.
 */
#include "backup/take.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "backup/paths.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "download/fetch.h"

namespace backup {
namespace {

// The result is not marked with kHardError, unlike the folder, digest and rename errors.
base::Error noRoom(const std::string& folder, const std::string& name, int64_t size, base::Error cause = {}) {
    auto text = base::format("в папке %s не хватает места для архива %s (%d байт)", folder, name, size);
    return cause ? base::Error::wrap(text, cause) : base::Error(text);
}

// Whether lstat finds a regular file (not a link, not a folder) whose name passes.
bool ownFile(const std::string& path, bool (*nameOk)(std::string_view)) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && nameOk(base::baseName(path));
}

// A file that is already gone counts as removed, whether lstat finds it missing or it vanishes
// just before unlink.
base::Error removeOwn(const std::string& path, bool (*nameOk)(std::string_view)) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? base::Error() : base::sysError("lstat", path);
    if (!ownFile(path, nameOk)) return base::Error("это не файл копии, оставлен на месте");
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return base::sysError("remove", path);
    return {};
}

// The folder may be one the seller keeps other files in: a name the server
// sends must never take the place of one of them.
base::Error notOurs(const std::string& folder, const std::string& path) {
    return hardError(base::errorf("в папке %s уже есть файл %s не из копий, заменять его не стану", folder,
                                  base::baseName(path)));
}

// A file is the backup's own only when its state records it: the partial it
// names, the archives it finished and still keeps.
bool finishedHere(const backupState& state, const std::string& path) {
    // Being listed is not enough: if the path has since become a link or a folder, ownFile turns
    // it down.
    return state.Files && std::ranges::find(*state.Files, path) != state.Files->end() &&
           ownFile(path, safeName);
}

// Made exclusively, so nothing that appeared under the name is written to.
base::Error createPartial(const std::string& folder, const std::string& part) {
    auto made = base::openRegular(part, O_WRONLY | O_CREAT | O_EXCL, 0600, base::Links::refuse);
    // O_EXCL fails when the name is taken, so a second look tells a foreign file from other causes
    // such as a missing permission.
    if (!made) return base::pathExists(part) ? notOurs(folder, part) : made.error();
    ::close(*made);
    return {};
}

// The finished archive replaces an older copy of the same name, and nothing else.
base::Error moveInPlace(const backupState& state, const std::string& folder, const std::string& part,
                        const std::string& target) {
    // rename replaces the old copy in one step, so the name refers to either the old archive or
    // the new one throughout.
    if (finishedHere(state, target)) {
        if (::rename(part.c_str(), target.c_str()) != 0) return hardError(base::sysError("rename", part));
        return {};
    }
    // The check and the move are a single operation here, so a file that appears under the name at
    // the last moment is kept.
    base::Error moved = base::renameNoReplace(part, target);
    if (moved.ok()) return {};
    return base::pathExists(target) ? notOurs(folder, target) : hardError(moved);
}

void dropPartial(backupState& state, const std::string& path) {
    if (base::Error e = removeOwn(path, safePartName))
        base::logf("копия: старая %s не удалилась: %v", path, e);
    // Cleared even when the removal failed: the state then stops tracking that file, and the
    // failure is only logged.
    state.Part.clear();
}

base::Error checkWritable(const std::string& folder) {
    // AT_EACCESS asks for the effective user's rights, the ones that opening a file will use; the
    // plain check goes by the real user.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0) return {};
    return base::errorf("в папку %s не записать: %w", folder, base::sysError("access", folder));
}

// Room for the bytes still missing; a folder whose file system cannot be asked has room.
bool roomFor(const std::string& folder, const std::string& part, int64_t size) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return true;
    // fileSize gives -1 for a missing partial, which becomes 0. With 5 of 9 bytes already there,
    // only 4 more must fit.
    int64_t have = std::clamp<int64_t>(fileSize(part), 0, size);
    // Widened to 128 bits because the product of two 64-bit numbers could overflow.
    auto free = static_cast<unsigned __int128>(vfs.f_bavail) * vfs.f_frsize;
    return free >= static_cast<unsigned __int128>(size - have);
}

base::Error verify(const std::string& part, const std::string& name, const std::string& want) {
    auto digest = download::fileSHA256(part);
    if (!digest) return hardError(digest.error());
    // Without an expected digest any content passes, but the partial must still be readable, as it
    // is hashed first.
    if (want.empty() || base::equalFold(*digest, want)) return {};
    ::unlink(part.c_str());
    return hardError(base::errorf("архив %s пришёл испорченным (sha256 не сходится), удалён", name));
}

}  // namespace

const base::Error kHardError("копия: ошибка, которую ожидание не исправит");

base::Error hardError(base::Error cause) { return base::Error::marked(std::move(cause), kHardError); }

bool decode(const base::Json& v, backupInfo& out) {
    // Read apart from the other fields so that absent and false stay distinct: a value that is not
    // a boolean leaves Ready as it was and does not fail the decode.
    if (const base::Json* ready = base::member(v, "ready"); ready && ready->is_boolean())
        out.Ready = ready->get<bool>();
    return base::JsonFields(v)
        .field("enabled", out.Enabled)
        .field("name", out.Name)
        .field("size", out.Size)
        .field("sha256", out.SHA256)
        .field("url", out.URL)
        .field("keep", out.Keep)
        .field("check_every", out.CheckEvery)
        .ok();
}

base::Error takeArchive(backupState& state, const std::string& folder, const std::string& name,
                        const backupInfo& info) {
    if (base::Error e = base::mkdirAll(folder, 0755))
        return hardError(base::errorf("папка %s не создаётся: %w", folder, e));
    const std::string target = base::joinPath(folder, name);
    const std::string part = target + ".part";
    // False when an earlier call left this same partial behind; it is then continued instead of
    // created.
    const bool freshPartial = state.Part != part;
    if (freshPartial) {
        // Checked before the state changes, so a refusal leaves the previously recorded partial in
        // place.
        if (base::pathExists(part)) return notOurs(folder, part);
        // The state holds one partial path, so a partial for another name must go before its
        // record is overwritten.
        if (!state.Part.empty()) dropPartial(state, state.Part);
        state.Part = part;
        // Saved before the file is created: if the process ends during the download, the next run
        // still recognises the partial as its own.
        save(state);
    }

    if (base::Error e = checkWritable(folder)) return e;
    // A full disk is not left full: the partial goes, the older copies stay.
    if (!roomFor(folder, part, info.Size)) {
        dropPartial(state, part);
        return noRoom(folder, name, info.Size);
    }
    if (freshPartial) {
        if (base::Error e = createPartial(folder, part)) {
            state.Part.clear();
            return e;
        }
    }
    if (base::Error e = download::fetchResume(info.URL, part, info.Size)) {
        // After other errors the partial and its record stay, so that the next call can resume.
        if (!e.is(base::kNoSpace)) return e;
        dropPartial(state, part);
        return noRoom(folder, name, info.Size, e);
    }
    if (base::Error e = verify(part, name, info.SHA256)) {
        // verify deletes a partial whose digest differs, and its record goes too. If the digest
        // could not be computed, the file remains and so does the record.
        if (!base::pathExists(part)) state.Part.clear();
        return e;
    }
    if (base::Error e = moveInPlace(state, folder, part, target)) return e;
    base::syncFolder(folder);
    state.Part.clear();
    if (!state.Files) state.Files.emplace();
    auto& files = *state.Files;
    // An archive taken again moves to the end instead of being listed twice: {a, b} becomes {b,
    // a}. A leftover first entry would let prune delete the fresh file as the oldest.
    std::erase(files, target);
    files.push_back(target);
    return {};
}

void prune(backupState& state, int keep) {
    if (keep < 1) keep = 7;
    if (!state.Files) return;
    auto& files = *state.Files;
    while (files.size() > static_cast<size_t>(keep)) {
        const std::string oldest = files.front();
        // The entry leaves the list whether or not the file can be deleted, so the loop ends: 9
        // entries with keep 7 take two passes.
        files.erase(files.begin());
        if (base::Error e = removeOwn(oldest, safeName))
            base::logf("копия: старая %s не удалилась: %v", oldest, e);
    }
}

}  // namespace backup
