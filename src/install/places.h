// The fixed places of this program's desktop integration and of the earlier
// version's. Everything here is built from HOME and XDG_* alone.
#pragma once

#include <string>

#include "core/data_dir.h"

namespace install {

using core::autostartEntry;
using core::homeTrash;

// The earlier version's login entry beside ours.
std::string plistPath();
// $XDG_DATA_HOME/applications/tolvane.desktop: the menu and "Open with".
std::string menuEntry();

}  // namespace install
