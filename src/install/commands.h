// The commands autostart, uninstall and loginitem.
#pragma once

#include "core/launch.h"

namespace install {

// Each answers the exit status; a failure is logged.
int autostartCommand(core::Config& cfg, const core::Args& rest);
int uninstallCommand(core::Config& cfg, const core::Args& rest);
// Only as the single argument, before the rest of the start-up.
int loginItem();

}  // namespace install
