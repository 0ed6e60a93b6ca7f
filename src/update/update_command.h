#pragma once

#include "base/error.h"
#include "core/config.h"
#include "core/launch.h"

namespace update {

// `update`: one manual check; an error is logged and answers status 1.
int updateCommand(core::Config& cfg, const core::Args& rest);
// The check of the command, returning once its reports have gone out.
base::Error runUpdateCommand(const core::Config& cfg);

}  // namespace update
