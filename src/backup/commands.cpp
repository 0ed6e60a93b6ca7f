/*
 * Puts the backup functions on the command line. One command takes a look and then reports from
 * the saved state; the other stores a folder if given one and prints the folder in force. Failures
 * return through core::commandFailed, whose result is the exit status.
 */
#include "backup/commands.h"

#include <cstdio>

#include "backup/backup_now.h"
#include "backup/folder.h"
#include "backup/paths.h"
#include "backup/report.h"
#include "backup/state.h"

namespace backup {

int backupCommand(core::Config& cfg, const core::Args&) {
    Look look = backupNow(cfg);
    // The server hears of the copy only if the report task gets to run.
    waitForReports();
    if (look.error) return core::commandFailed("копия: %v", look.error);
    backupState s = loadBackupState();
    // An enabled backup with an empty Name prints nothing and still exits 0.
    if (!s.Enabled) {
        std::puts("Копия на этот компьютер в «Vaultmere» не включена.");
    } else if (!s.Name.empty()) {
        std::printf("Последняя копия: %s в папке %s\n", s.Name.c_str(), backupFolder(cfg).c_str());
    }
    return 0;
}

int backupDirCommand(core::Config& cfg, const core::Args& rest) {
    if (!rest.empty()) {
        if (base::Error e = setBackupDir(cfg, rest[0]))
            return core::commandFailed("папка не подходит: %v", e);
    }
    std::printf("Резервные копии кладутся в %s\n", backupFolder(cfg).c_str());
    return 0;
}

}  // namespace backup
