// `Tolvane service install | pair CODE | status | uninstall`: the agent as a
// system service that runs from boot with no one logged in.
#pragma once

#include "core/launch.h"

namespace service {

// Answers the exit status; a failure is logged and changes nothing.
int serviceCommand(core::Config& cfg, const core::Args& rest);

}  // namespace service
