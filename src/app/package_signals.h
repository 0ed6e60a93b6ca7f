// Requests that the system package's scripts send a running desktop agent:
// SIGUSR1 once an upgrade has put a new version in place (this process
// becomes the installed program, same PID), SIGUSR2 before the package is
// removed (the agent ends). Both wait for the print in progress and start
// no new one first, so a job is printed once, by one of the two versions.
#pragma once

namespace app {

inline constexpr int kRestartSignal = 10;  // SIGUSR1, `kill -USR1` in postinst
inline constexpr int kStopSignal = 12;     // SIGUSR2, `kill -USR2` in prerm

// Installs the handlers and the task that acts on them; once per process.
void watchPackageSignals();

}  // namespace app
