// The backup lock: one copy at a time in the process, and, through a flock
// on "backup.lock" in the data folder, one at a time between the desktop
// agent and a `backup` command, which would otherwise append to one partial
// file together.
#pragma once

#include <mutex>
#include <optional>

#include "base/error.h"
#include "download/download_lock.h"

namespace backup {

class BackupLock {
public:
    // Waits for both; the error is the lock file's.
    static base::Result<BackupLock> take();

private:
    BackupLock(std::unique_lock<std::mutex> inProcess, download::DownloadLock file)
        : m_inProcess(std::move(inProcess)), m_file(std::move(file)) {}
    std::unique_lock<std::mutex> m_inProcess;
    download::DownloadLock m_file;
};

}  // namespace backup
