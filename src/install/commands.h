// The commands autostart, uninstall and loginitem.
#pragma once

#include "core/launch.h"

namespace install {

void autostartCommand(core::Config& cfg, const core::Args& rest);
void uninstallCommand(core::Config& cfg, const core::Args& rest);
// Only as the single argument, before the rest of the start-up.
void loginItem();

}  // namespace install
