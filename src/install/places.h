// The fixed places of this program's desktop integration and of the earlier
// version's. Everything here is built from HOME and XDG_* alone.
#pragma once

#include <string>

namespace install {

// $XDG_CONFIG_HOME/autostart/tolvane.desktop: the login item.
std::string autostartEntry();
// The earlier version's login entry beside ours.
std::string plistPath();
// $XDG_DATA_HOME/applications/tolvane.desktop: the menu and "Open with".
std::string menuEntry();
// $XDG_DATA_HOME/Trash, the home Trash.
std::string homeTrash();

}  // namespace install
