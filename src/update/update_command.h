#pragma once

#include "core/launch.h"

namespace update {

// `update`: one manual check; an error is fatal with status 1.
void updateCommand(core::Config& cfg, const core::Args& rest);

}  // namespace update
