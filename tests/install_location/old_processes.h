// Copies of sleep standing in for agents of the earlier version, started
// under whatever path a test names and reaped with waitpid.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace installtest {

class OldProcesses {
public:
    OldProcesses() = default;
    ~OldProcesses();
    OldProcesses(const OldProcesses&) = delete;
    OldProcesses& operator=(const OldProcesses&) = delete;

    // Runs a copy of sleep placed at path (argv[0] as given, else the path);
    // returns once /proc shows the copy.
    pid_t start(const std::string& path, const std::string& argv0 = "");
    // The signal that ended pid (reaped then), SIGTERM while one is pending,
    // 0 while it runs untouched; wait blocks until it ends.
    int endedBy(pid_t pid, bool wait);

private:
    std::vector<pid_t> m_children;
};

}  // namespace installtest
