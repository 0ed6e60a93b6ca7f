// An exclusive lock on one download file, held from opening it through the
// digest check (and by the bundle swap until the archive is unpacked), so the
// bytes that were checked are the bytes that get unpacked: the `update`
// command and the agent may reach for the same file at once.
#pragma once

#include <string>

#include "base/error.h"

namespace download {

class DownloadLock {
public:
    // Creates the file when missing; waits while another process holds it.
    static base::Result<DownloadLock> take(const std::string& path);
    DownloadLock(DownloadLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    DownloadLock& operator=(DownloadLock&& other) noexcept;
    ~DownloadLock();

private:
    explicit DownloadLock(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace download
