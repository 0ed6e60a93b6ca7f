// Clean-up of the earlier version ("Помощник печати Tolvane", executable
// "zentrel"): its login entry, its processes and its bundles. Only fixed
// names under HOME and XDG_* are touched; old bundles go to the Trash.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "install/processes.h"

namespace install {

// This process, which the clean-up never stops: itself, the program it runs
// and, for an agent on probation after an update, the version watching it.
struct Ours {
    pid_t pid = 0;
    pid_t watcher = 0;  // 0: none
    std::string exe;
};

// Run once per desktop start, right after the instance lock; answers the
// note for the window ("" when nothing needs the user's hand).
std::string stopLegacy();
// The old login entry goes; the shortcut note when a shortcut is still there.
std::string migrateOld(const std::string& entry, const std::vector<std::string>& shortcuts);
std::vector<pid_t> oldPIDs(const std::vector<ProcessRecord>& processes, uid_t uid, const Ours& ours);
std::vector<std::string> oldBundles();
std::vector<std::string> oldShortcuts();

}  // namespace install
