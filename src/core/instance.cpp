#include "core/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>

#include "base/files.h"
#include "core/data_dir.h"

namespace core {
namespace {
std::mutex g_mu;
int g_lockFd = -1;
}  // namespace

bool acquireInstance() {
    std::lock_guard lock(g_mu);
    if (g_lockFd >= 0) return true;
    (void)base::mkdirAll(appDir(), 0700);
    int fd = ::open(dataFile("app.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_lockFd = fd;
    return true;
}

void releaseInstance() {
    std::lock_guard lock(g_mu);
    if (g_lockFd >= 0) ::close(g_lockFd);
    g_lockFd = -1;
}

}  // namespace core
