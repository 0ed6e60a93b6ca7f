// Values fixed when the agent is built. The wire values stay those the
// service's server knows this agent by.
#pragma once

#include <string_view>

#ifndef TOLVANE_DEFAULT_SERVER
#define TOLVANE_DEFAULT_SERVER "https://api.tolvane.ru"
#endif

namespace core {

// Version and update platform come from the generated build-info source
// (src/release/build_info.cpp.in), so test agents of other versions can be
// linked from the same libraries.
extern const std::string_view kVersion;
// The system name in the User-Agent; the server expects this one.
inline constexpr std::string_view kSystemName = "darwin";
// Self-update takes only releases built for this system.
extern const std::string_view kUpdatePlatform;
inline constexpr std::string_view kDefaultServer = TOLVANE_DEFAULT_SERVER;
inline constexpr std::string_view kAppFolderName = "Tolvane";
inline constexpr std::string_view kOldAppFolderName = "TolvaneZentrel";
// Set by the autostart entry: the process was started at login.
inline constexpr std::string_view kLaunchedAtLoginEnv = "ZENTREL_LAUNCHED_AT_LOGIN";
// Set by the desktop entry's "Open with": the arguments are files to drop in
// the desktop app, not a command-line batch.
inline constexpr std::string_view kOpenWithEnv = "ZENTREL_OPEN_WITH";

}  // namespace core
