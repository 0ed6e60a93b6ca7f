// Other processes of this computer, as /proc shows them: the executable a
// process runs, not the name or argv[0] it gives itself.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace install {

struct ProcessRecord {
    pid_t pid = 0;
    uid_t uid = 0;    // the real user
    std::string exe;  // the running file's path, " (deleted)" taken off
};

std::vector<ProcessRecord> listProcesses();
// "" when the process is gone or not ours to look at.
std::string exeOf(pid_t pid);
// SIGTERM to pid, only while it still runs exe: the check and the signal go
// through one pidfd, so a PID reused in between is never hit.
bool terminateIfStill(pid_t pid, const std::string& exe);

}  // namespace install
