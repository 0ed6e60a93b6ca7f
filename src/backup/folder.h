// Choosing the folder the copies go to.
#pragma once

#include <string>

#include "base/error.h"
#include "core/config.h"

namespace backup {

// Takes an absolute folder that can be made and written into, and saves it
// in the configuration; the configuration keeps the old folder on error.
base::Error setBackupDir(core::Config& cfg, const std::string& path);

}  // namespace backup
