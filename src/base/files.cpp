/*
 * Reads, writes, renames and cleans up files through Linux system calls, turning a failed call's
 * errno into an Error that names the operation and the path. Reads pass through openRegular, which
 * vets the descriptor, and then readBounded, which caps the size. Whole-file writes pass through
 * replaceFile: lock the path, create its folder, fill a uniquely named temporary file, flush it
 * and rename it into place. The locks sit in one map inside the process, so they order its threads
 * but not other processes. Temporary names carry the writer's process ID, which removeStaleTemps
 * reads back to tell leftovers from writes in progress.
 */
#include "base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>

namespace base {

// With err left at -1 the reason comes from errno, so a caller must get here before another call
// can overwrite errno, or save the value and pass it in.
Error sysError(std::string_view op, std::string_view path, int err) {
    if (err < 0) err = errno;
    std::string reason = std::strerror(err);
    // strerror starts with a capital, which would look odd after the colon: "Permission denied"
    // becomes "permission denied". Adding 32 is the ASCII step from upper to lower case, hence the
    // range check.
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
        reason[0] = static_cast<char>(reason[0] + 32);
    std::string text(op);
    text += ' ';
    text += path;
    text += ": ";
    text += reason;
    if (err == ENOSPC || err == EDQUOT) return Error::wrap(std::move(text), kNoSpace);
    return Error(std::move(text));
}

const Error kNoSpace("no space left");

const Error kNotRegularFile("not a regular file");
const Error kFileTooLarge("file too large");

namespace {

Error notRegular(const std::string& path) {
    return Error::wrap("open " + path + ": not a regular file", kNotRegularFile);
}

}  // namespace

Result<int> openRegular(const std::string& path, int flags, mode_t mode, Links links) {
    if (links == Links::refuse) flags |= O_NOFOLLOW;
    // Without O_NONBLOCK a FIFO would hold the open until a peer appears.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // Saved first because the lstat below may set errno itself, and the final message must
        // report why the open failed.
        const int err = errno;
        struct stat st {};
        // ELOOP also means a loop among the folders above; only a link as
        // the last part is the file refused.
        if (err == ELOOP && links == Links::refuse && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return fail(notRegular(path));
        return fail(sysError("open", path, err));
    }
    struct stat st {};
    // The check is made on the open descriptor, not on the path, so the file examined is the file
    // returned even if the name is changed meanwhile. This is also where a folder or a FIFO that
    // opened for reading is turned away.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(notRegular(path));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

// Reads from fd's position to the end, at most limit + 1 bytes, so that a
// file growing under the reader is still seen to be too large.
Result<std::string> readBounded(int fd, const std::string& path, size_t limit) {
    std::string data;
    char buf[65536];
    while (data.size() <= limit) {
        // The extra byte is what reveals an oversized file. With limit 10 and 10 bytes read, want
        // is 1: end of file returns the data, while one more byte makes the size 11 and ends the
        // loop in the error. limit must stay below SIZE_MAX, or the + 1 could wrap to 0.
        const size_t want = std::min(sizeof buf, limit - data.size() + 1);
        ssize_t n = ::read(fd, buf, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(sysError("read", path));
        }
        if (n == 0) return data;
        data.append(buf, static_cast<size_t>(n));
    }
    return fail(Error::wrap("read " + path + ": file larger than " + std::to_string(limit) + " bytes",
                            kFileTooLarge));
}

}  // namespace

Result<std::string> readFile(const std::string& path, size_t limit, Links links) {
    auto fd = openRegular(path, O_RDONLY, 0, links);
    if (!fd) return fail(fd.error());
    auto data = readBounded(*fd, path, limit);
    ::close(*fd);
    return data;
}

Result<std::string> readFileTail(const std::string& path, size_t limit, Links links) {
    auto fd = openRegular(path, O_RDONLY, 0, links);
    if (!fd) return fail(fd.error());
    struct stat st {};
    // If fstat fails, cut is false and the file is read from its start under the same limit, so a
    // large one is refused and not returned untrimmed.
    const bool cut = ::fstat(*fd, &st) == 0 && static_cast<size_t>(st.st_size) > limit;
    if (cut) ::lseek(*fd, st.st_size - static_cast<off_t>(limit), SEEK_SET);
    auto data = readBounded(*fd, path, limit);
    ::close(*fd);
    if (data && cut) {
        // The seek usually lands inside a line, so everything up to the first newline goes. With
        // limit 5, "ab\ncd\nef\n" is read from offset 4 as "d\nef\n" and returned as "ef\n". A
        // tail without a newline is a piece of one long line and becomes empty.
        const size_t newline = data->find('\n');
        data->erase(0, newline == std::string::npos ? data->size() : newline + 1);
    }
    return data;
}

namespace {

constexpr size_t kTempHexDigits = 12;

// A temporary sibling no other write uses: path + "." + process ID + "-" +
// random hex + ".tmp", created exclusively. The process ID tells a later
// start which leftovers belong to no running writer. Returns the
// descriptor, or -1 with errno set.
int openOwnTemp(const std::string& path, mode_t mode, std::string& tmp) {
    // One generator for each thread needs no lock, and each is seeded separately so that threads
    // do not walk through the same names.
    thread_local std::mt19937_64 random{std::random_device{}()};
    static const char kHex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t n = random();
        tmp = path + "." + std::to_string(::getpid()) + "-";
        for (size_t i = 0; i < kTempHexDigits; ++i, n >>= 4) tmp += kHex[n & 15];
        tmp += ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a name already taken is worth another try; any other error would repeat, so it goes
        // straight to the caller with errno intact.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The writer's process ID of a temporary name made by openOwnTemp, or 0.
pid_t tempWriter(std::string_view name) {
    if (!name.ends_with(".tmp")) return 0;
    name.remove_suffix(4);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return 0;
    std::string_view tag = name.substr(dot + 1);
    const size_t dash = tag.find('-');
    // The shape is checked strictly because removeStaleTemps deletes on the strength of it:
    // "f.12-0123456789ab.tmp" yields 12, while a tag with no process ID, no dash or a different
    // count of hex digits yields 0.
    if (dash == 0 || dash == std::string_view::npos || tag.size() - dash - 1 != kTempHexDigits) return 0;
    if (tag.substr(dash + 1).find_first_not_of("0123456789abcdef") != std::string_view::npos) return 0;
    pid_t pid = 0;
    for (char c : tag.substr(0, dash)) {
        // Checked before the multiplication, this keeps the result at 999999999 or less, which
        // fits a 32-bit pid_t.
        if (c < '0' || c > '9' || pid > 99999999) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

}  // namespace

void removeStaleTemps(const std::string& dir, std::string_view namePrefix) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (!std::string_view(e->d_name).starts_with(namePrefix)) continue;
        const pid_t pid = tempWriter(e->d_name);
        // A writer that still runs may be about to rename its file.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

namespace {

Error writeAll(int fd, const std::string& path, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return sysError("write", path);
        }
        // write may accept only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

}  // namespace

// Uses lstat, so a dangling link counts as existing: the name is taken even though nothing can be
// read through it. isRegularFile uses stat and judges the link's target.
bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Works from the deepest existing folder downwards by calling itself on the parent first. The
// recursion ends at a folder that exists, or where dirName returns its own argument, as for "/"
// and ".".
Error mkdirAll(const std::string& path, mode_t mode) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {};
        return sysError("mkdir", path, ENOTDIR);
    }
    std::string parent = dirName(path);
    if (parent != path && !parent.empty()) {
        if (Error e = mkdirAll(parent, mode)) return e;
    }
    // EEXIST is accepted because another thread or process may create the folder between the stat
    // and this call.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return sysError("mkdir", path);
    return {};
}

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string dirName(std::string_view path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// Trailing slashes are dropped first, so "a/b/" gives "b"; dirName does not do this and gives
// "a/b". For "/" the result is empty.
std::string baseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The key is the path's text, so callers must spell a path the same way to share its lock. The
// mutex is recursive so that a thread already holding it can call writeFileAtomic on that path
// without deadlock.
std::unique_lock<std::recursive_mutex> lockFile(const std::string& path) {
    static std::mutex mapMu;
    static std::map<std::string, std::unique_ptr<std::recursive_mutex>> locks;
    std::recursive_mutex* lock = nullptr;
    {
        std::lock_guard guard(mapMu);
        auto& slot = locks[path];
        if (!slot) slot = std::make_unique<std::recursive_mutex>();
        // Entries are not erased, so the pointer outlives the guard. mapMu is released before the
        // wait below; otherwise one busy file would hold up the locking of every other path.
        lock = slot.get();
    }
    return std::unique_lock(*lock);
}

namespace {

// Writes the file under a temporary name with write, then renames it over path.
template <class Write>
Error replaceFile(const std::string& path, mode_t mode, Write write) {
    auto lock = lockFile(path);
    if (Error e = mkdirAll(dirName(path), 0700)) return e;
    std::string tmp;
    int fd = openOwnTemp(path, mode, tmp);
    if (fd < 0) return sysError("open", tmp);
    ::fchmod(fd, mode);  // the umask must not narrow or widen it
    Error failed = write(fd, tmp);
    // The flush comes before the rename: the other way round, a crash could leave path naming a
    // file whose data had not reached the disk.
    if (!failed) ::fsync(fd);
    if (::close(fd) != 0 && !failed) failed = sysError("close", tmp);
    if (!failed && ::rename(tmp.c_str(), path.c_str()) != 0) failed = sysError("rename", tmp + " " + path);
    // Each write has a name of its own, so a leftover would never be reused.
    if (failed) ::unlink(tmp.c_str());
    return failed;
}

Error sendAll(int to, const std::string& path, int from, size_t size) {
    off_t at = 0;
    while (static_cast<size_t>(at) < size) {
        // Given an offset pointer, sendfile reads from there and advances at, leaving from's own
        // position alone. Short transfers therefore resume where they stopped.
        const ssize_t n = ::sendfile(to, from, &at, size - static_cast<size_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return sysError("write", path);
        if (n == 0) return sysError("write", path, ENODATA);  // the source is shorter
    }
    return {};
}

}  // namespace

Error writeFileAtomic(const std::string& path, std::string_view bytes, mode_t mode) {
    return replaceFile(path, mode, [&](int fd, const std::string& tmp) { return writeAll(fd, tmp, bytes); });
}

Error writeFileAtomicFrom(const std::string& path, int from, size_t size, mode_t mode) {
    return replaceFile(path, mode,
                       [&](int fd, const std::string& tmp) { return sendAll(fd, tmp, from, size); });
}

Error renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // EINVAL and ENOSYS mean that the flag or the call is not supported here, and only they lead
    // to the look-then-rename path. Other errors, EEXIST among them, are final.
    if (errno != EINVAL && errno != ENOSYS) return sysError("rename", from + " " + to);
    if (pathExists(to)) return sysError("rename", from + " " + to, EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0) return sysError("rename", from + " " + to);
    return {};
}

Error copyFile(const std::string& from, const std::string& to) {
    auto data = readFile(from);
    if (!data) return data.error();
    return writeFileAtomic(to, *data, 0600);
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace base
