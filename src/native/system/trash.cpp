/*
 * Moves one file system entry into the home Trash. moveToTrash checks the entry and the Trash
 * folders, then tries numbered names: claimInfo creates the record first, and the rename follows.
 * A failed rename takes its record away again, so a record stays only with a moved entry. A name
 * taken in either folder leads to the next number.
 */
#include "native/system/trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/files.h"
#include "base/format.h"
#include "base/strings.h"
#include "install/places.h"

namespace native::system {
namespace {

constexpr int kMaxNames = 10000;

std::string reason(int err) { return base::asciiLower(std::strerror(err)); }

// The Path key is a URL path: everything but unreserved characters and '/' escaped.
std::string urlPath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would break isalnum and index outside hex.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += static_cast<char>(c);
        } else {
            // Each byte is escaped by itself, so a space (0x20) becomes %20 and the two UTF-8
            // bytes of "П" become %D0%9F.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string deletionDate() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    // The local time takes 19 characters and a NUL, as in 2024-05-01T09:30:00.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    return buf;
}

std::string absolute(const std::string& path) {
    if (path.starts_with("/")) return path;
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? base::joinPath(cwd, path) : path;
}

std::string candidate(const std::string& name, int n) {
    // The first try keeps the plain name; the second gives "Old.app.2".
    return n == 1 ? name : base::format("%s.%d", name, n);
}

// Claims info/<name>.trashinfo exclusively; false when the name is taken.
bool claimInfo(const std::string& info, const std::string& original, int& err) {
    // O_EXCL makes the check and the creation one step, so two processes can't claim the same
    // record.
    int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        err = errno;
        return false;
    }
    std::string text = "[Trash Info]\nPath=" + urlPath(original) + "\nDeletionDate=" + deletionDate() + "\n";
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    err = written ? 0 : errno;
    // A close can report a late write error; it counts only if the write itself went well, so the
    // first reason is kept.
    if (::close(fd) != 0 && written) err = errno, written = false;
    if (!written) ::unlink(info.c_str());
    return written;
}

// The caller names the path; the error says only why.
base::Error trashed(const std::string&, const std::string& why) { return base::Error(why); }

}  // namespace

base::Error moveToTrash(const std::string& given) {
    const std::string path = absolute(given);
    struct stat st;
    // lstat looks at a link itself, so a link whose target is gone can be moved too.
    if (::lstat(path.c_str(), &st) != 0) return trashed(path, reason(errno));
    const std::string trash = install::homeTrash();
    if (trash.empty()) return trashed(path, "не найдена домашняя папка");
    const std::string files = base::joinPath(trash, "files"), info = base::joinPath(trash, "info");
    if (base::Error e = base::mkdirAll(files, 0700)) return trashed(path, "Корзина недоступна: " + e.text());
    if (base::Error e = base::mkdirAll(info, 0700)) return trashed(path, "Корзина недоступна: " + e.text());
    struct stat bin;
    if (::stat(files.c_str(), &bin) != 0) return trashed(path, "Корзина недоступна: " + reason(errno));
    // A rename can't cross file systems, so this is refused before any record is made.
    if (bin.st_dev != st.st_dev) return trashed(path, "он лежит на другом диске, чем Корзина " + trash);

    const std::string name = base::baseName(path);
    for (int n = 1; n <= kMaxNames; ++n) {
        const std::string unique = candidate(name, n);
        const std::string record = base::joinPath(info, unique + ".trashinfo");
        int err = 0;
        if (!claimInfo(record, path, err)) {
            // Only a taken name is worth another try; another error would most likely meet the
            // next name too.
            if (err == EEXIST) continue;
            return trashed(path, "не записать " + record + ": " + reason(err));
        }
        const std::string target = base::joinPath(files, unique);
        // A plain rename could replace an entry that lies in files without a record;
        // RENAME_NOREPLACE fails with EEXIST instead.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
        // Saved first, because unlink may change errno.
        err = errno;
        ::unlink(record.c_str());
        if (err != EEXIST) return trashed(path, reason(err));
    }
    return trashed(path, "в Корзине нет свободного имени");
}

}  // namespace native::system
