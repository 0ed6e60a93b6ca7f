// The per-user data folder and facts about this computer.
#pragma once

#include <string>

namespace core {

// $XDG_CONFIG_HOME (when set and absolute) or ~/.config, joined with
// "Tolvane"; "." when neither can be found. In service mode the service's
// folder instead (serviceDataDir). Not created here.
std::string appDir();

// The agent runs as the system service: the unit sets ZENTREL_SERVICE=1.
bool serviceMode();
// Where the service's files live: "" on the real system; in tests
// $ZENTREL_TEST_SERVICE_ROOT, which every system path below is put under.
std::string serviceRoot();
// The service's data folder: the first absolute path of $STATE_DIRECTORY
// (systemd sets it from StateDirectory=) in service mode, else
// serviceRoot() + "/var/lib/tolvane".
std::string serviceDataDir();
// The service agent's last window state document, in its data folder.
inline constexpr const char* kServiceStateFile = "service-state.json";
// The folder of earlier versions beside it, only ever read.
std::string oldAppDir();
// appDir() joined with name.
std::string dataFile(const std::string& name);
std::string configPath();

// System name from /etc/os-release and the build's architecture,
// for example "Debian GNU/Linux 12 (bookworm) amd64".
std::string osVersion();
// The desktop folder the session reports, else ~/Desktop.
std::string userDesktop();
std::string homeDir();
// $XDG_CONFIG_HOME and $XDG_DATA_HOME when absolute, else ~/.config and
// ~/.local/share; "" without a home folder.
std::string configHome();
std::string dataHome();
// The login item, $XDG_CONFIG_HOME/autostart/tolvane.desktop, and the home
// Trash, $XDG_DATA_HOME/Trash; "" without a home folder.
std::string autostartEntry();
std::string homeTrash();

}  // namespace core
