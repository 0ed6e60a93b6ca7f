// The system service's files: the systemd unit and the udev rule that lets
// the service's user reach USB label printers.
#pragma once

#include <string>

#include "base/error.h"

namespace service {

inline constexpr const char* kUnitName = "tolvane.service";
// `Tolvane service stopped`: what the unit runs after each run of the agent.
inline constexpr const char* kStoppedWord = "stopped";
// The account the service runs as, unless a test names another
// (ZENTREL_TEST_SERVICE_USER).
std::string serviceUser();

// Under serviceRoot(): /etc/systemd/system/tolvane.service and
// /etc/udev/rules.d/61-tolvane-service.rules.
std::string unitPath();
std::string udevRulePath();

// The unit that starts exe as user at boot. exe must be an absolute path that
// the unit can name without quoting, inside a bundle; anything else is the
// error. The folder that holds the bundle stays writable to the service: its
// own update replaces the bundle there.
base::Result<std::string> unitText(const std::string& exe, const std::string& user);
// The folder that holds the bundle of exe ("" when exe is not in one).
std::string bundleFolder(const std::string& exe);
// Where the update keeps the bundle it replaced: the program of the version
// before, as the new one would name it.
std::string previousProgram(const std::string& exe);
// Printer-class interfaces and the known makers' vendor-specific ones go to
// the group lp, which the service's user is in.
std::string udevRuleText();

}  // namespace service
