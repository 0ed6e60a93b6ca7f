// The `backup` and `backup-dir` commands.
#pragma once

#include "core/launch.h"

namespace backup {

// Each answers the exit status; a failure is logged.
// `backup`: one look now, then where the last copy lies.
int backupCommand(core::Config& cfg, const core::Args& rest);
// `backup-dir [path]`: sets the folder when given one, then shows the folder in force.
int backupDirCommand(core::Config& cfg, const core::Args& rest);

}  // namespace backup
