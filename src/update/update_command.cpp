#include "update/update_command.h"

#include "base/log.h"
#include "update/check_update.h"
#include "update/report.h"

namespace update {

base::Error runUpdateCommand(const core::Config& cfg) {
    base::Error err = checkUpdate(cfg, true);
    waitForReports();
    return err;
}

void updateCommand(core::Config& cfg, const core::Args&) {
    if (auto err = runUpdateCommand(cfg)) base::fatalf("обновление: %v", err);
}

}  // namespace update
