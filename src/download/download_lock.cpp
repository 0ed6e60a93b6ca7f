#include "download/download_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"

namespace download {
namespace {

// The holder may have deleted the file (a bad digest) before letting go; the
// lock then sits on a file nobody will open again.
bool stillNamedBy(int fd, const std::string& path) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

}  // namespace

base::Result<DownloadLock> DownloadLock::take(const std::string& path) {
    while (true) {
        auto opened = base::openRegular(path, O_RDWR | O_CREAT, 0600, base::Links::refuse);
        if (!opened) return base::fail(opened.error());
        const int fd = *opened;
        int rc;
        do rc = ::flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            auto err = base::sysError("flock", path);
            ::close(fd);
            return base::fail(err);
        }
        if (stillNamedBy(fd, path)) return DownloadLock(fd);
        ::close(fd);
    }
}

DownloadLock& DownloadLock::operator=(DownloadLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

DownloadLock::~DownloadLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace download
