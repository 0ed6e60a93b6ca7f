/*
 * Runs one manual check and waits for its reports even when it failed, since the process may end
 * right after.
 */
#include "update/update_command.h"

#include "update/check_update.h"
#include "update/report.h"

namespace update {

base::Error runUpdateCommand(const core::Config& cfg) {
    base::Error err = checkUpdate(cfg, true);
    waitForReports();
    return err;
}

int updateCommand(core::Config& cfg, const core::Args&) {
    if (auto err = runUpdateCommand(cfg)) return core::commandFailed("обновление: %v", err);
    return 0;
}

}  // namespace update
