#include "update/update_command.h"

#include "base/log.h"
#include "update/check_update.h"

namespace update {

void updateCommand(core::Config& cfg, const core::Args&) {
    if (auto err = checkUpdate(cfg, true)) base::fatalf("обновление: %v", err);
}

}  // namespace update
