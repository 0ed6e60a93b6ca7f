/*
 * Holds one flock so that a second instance can tell it is not alone. takeInstance tries the data
 * folder's lock file and turns to the runtime folder only when that file cannot be used; the
 * descriptor that won stays in g_lockFd until releaseInstance closes it. Both functions work under
 * g_mu.
 */
#include "core/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "base/files.h"
#include "base/format.h"
#include "core/data_dir.h"

namespace core {
namespace {

std::mutex g_mu;
// -1 means no lock is held. The descriptor must stay open, since closing it gives the flock up.
int g_lockFd = -1;

// Opened and locked: Ours; locked by another: HeldElsewhere; else the reason.
InstanceLock lockAt(const std::string& path) {
    auto opened = base::openRegular(path, O_RDWR | O_CREAT, 0600, base::Links::refuse);
    if (!opened) return {InstanceLock::Unavailable, opened.error().text()};
    const int fd = *opened;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return {InstanceLock::HeldElsewhere, ""};
        return {InstanceLock::Unavailable, base::sysError("flock", path, err).text()};
    }
    g_lockFd = fd;
    return {InstanceLock::Ours, ""};
}

// The folder must be ours alone: in /tmp anyone could have made it first.
base::Error ownFolder(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return base::sysError("mkdir", dir);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link by this name is refused as not being a
    // folder.
    if (::lstat(dir.c_str(), &st) != 0) return base::sysError("lstat", dir);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return base::Error("mkdir " + dir + ": taken by another user or not a folder");
    // Mode 0755 gives 0755 & 077 = 055, so such a folder is narrowed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return base::sysError("chmod", dir);
    return {};
}

InstanceLock lockInRuntimeFolder() {
    const std::string dir = runtimeLockDir();
    if (base::Error e = ownFolder(dir)) return {InstanceLock::Unavailable, e.text()};
    return lockAt(base::joinPath(dir, "app.lock"));
}

}  // namespace

std::string runtimeLockDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return base::joinPath(runtime, "tolvane");
    return base::format("/tmp/tolvane-%d", static_cast<long long>(::geteuid()));
}

InstanceLock takeInstance() {
    std::lock_guard lock(g_mu);
    // A second open of the same file would clash with this process's own flock and look held
    // elsewhere, so a repeated call is answered here.
    if (g_lockFd >= 0) return {InstanceLock::Ours, ""};
    (void)base::mkdirAll(appDir(), 0700);
    InstanceLock inData = lockAt(dataFile("app.lock"));
    // A lock held elsewhere ends the search; going on to the runtime folder could give this
    // process a lock of its own beside the other one.
    if (inData.state != InstanceLock::Unavailable) return inData;
    // Every instance that cannot use the data folder's file meets in the
    // runtime folder instead, so two agents never both print.
    InstanceLock inRuntime = lockInRuntimeFolder();
    if (inRuntime.state != InstanceLock::Unavailable) return inRuntime;
    return {InstanceLock::Unavailable, inData.problem + "; " + inRuntime.problem};
}

bool acquireInstance() { return takeInstance().state != InstanceLock::HeldElsewhere; }

void releaseInstance() {
    std::lock_guard lock(g_mu);
    if (g_lockFd >= 0) ::close(g_lockFd);
    g_lockFd = -1;
}

}  // namespace core
