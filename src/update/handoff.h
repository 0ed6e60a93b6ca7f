// The old version starts the new one and watches it come online; if it does
// not, the old bundle goes back (rollback) and the old version carries on.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/config.h"
#include "update/pending.h"

namespace update {

inline constexpr int kOnlineMinutes = 5;
inline constexpr auto kLookEvery = std::chrono::seconds(2);
// The system service ends with this status after a swap or a rollback: its
// unit restarts on it (RestartForceExitStatus=), so systemd starts whatever
// bundle now lies in place.
inline constexpr int kServiceRestartStatus = 75;

// For a record the swap wrote: ends the process when the new version came
// online; else the rollback's cause.
base::Error handoff(const core::Config& cfg, const Pending& p);
// Watches the started new version (pid) until the pending record shows it
// online (no error) or it ends or runs out of time (the rollback's cause, the
// process then gone).
base::Error watchNewVersion(const Pending& p, pid_t pid);
base::Error rollback(const core::Config& cfg, const Pending& p, base::Error cause);
// Puts Prev back at Cur; may point Exe at an earlier version's executable.
base::Error restore(Pending& p);
// env with TOLVANE_WATCHDOG=1 and TOLVANE_QUIET=1, replacing entries of those names.
std::vector<std::string> watchedEnvironment(std::vector<std::string> env);
std::vector<std::string> currentEnvironment();
// "exit status 3", "signal: killed".
std::string endStatus(int waitStatus);
// Closes the instance lock so another process can take it.
void releaseInstanceForSuccessor();
// Ends the process with status from a background task. Static destructors
// are skipped: the native loop still runs on the main thread and would meet
// them half torn down.
[[noreturn]] void endProcess(int status = 0);
// Under the service: the instance lock goes and the process ends with
// kServiceRestartStatus, for systemd to start the bundle in place.
[[noreturn]] void restartByService();

}  // namespace update
