// The `backup` and `backup-dir` commands.
#pragma once

#include "core/launch.h"

namespace backup {

// `backup`: one look now, then where the last copy lies.
void backupCommand(core::Config& cfg, const core::Args& rest);
// `backup-dir [path]`: sets the folder when given one, then shows the folder in force.
void backupDirCommand(core::Config& cfg, const core::Args& rest);

}  // namespace backup
