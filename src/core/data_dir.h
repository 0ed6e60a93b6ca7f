// The per-user data folder and facts about this computer.
#pragma once

#include <string>

namespace core {

// $XDG_CONFIG_HOME (when set and absolute) or ~/.config, joined with
// "Tolvane"; "." when neither can be found. Not created here.
std::string appDir();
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

}  // namespace core
