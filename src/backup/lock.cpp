/*
 * Takes the process mutex first and then the lock file in the data folder, and hands both to the
 * caller as one object that holds them.
 */
#include "backup/lock.h"

#include "base/files.h"
#include "core/data_dir.h"

namespace backup {
namespace {

std::mutex& processLock() {
    static std::mutex mu;
    return mu;
}

}  // namespace

base::Result<BackupLock> BackupLock::take() {
    // An early return below releases the mutex through this guard.
    std::unique_lock inProcess(processLock());
    if (base::Error e = base::mkdirAll(core::appDir(), 0700)) return base::fail(e);
    auto file = download::DownloadLock::take(core::dataFile("backup.lock"));
    if (!file) return base::fail(file.error());
    return BackupLock(std::move(inProcess), std::move(*file));
}

}  // namespace backup
