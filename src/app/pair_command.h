// The `pair` command: claims a code from the command line.
#pragma once

#include <string>
#include <vector>

#include "core/config.h"

namespace app {

// Answers the exit status; a failure is logged.
int pairCommand(core::Config& cfg, const std::vector<std::string>& args);

}  // namespace app
