// Runs a program as a child process and collects what it printed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace testkit {

struct ChildResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// env entries "NAME=value" are added to (or replace) the test's environment;
// "NAME" alone removes the variable. ZENTREL_NO_AUTOSTART=1,
// ZENTREL_NO_LEGACY=1 and a DBUS_SYSTEM_BUS_ADDRESS where no bus listens (no
// Avahi, so no printers of the machine's network) are set unless env says
// otherwise. cwd "" keeps the current folder.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}, const std::string& cwd = "");

// The test's environment with env applied ("NAME=value" / "NAME" to remove).
std::vector<std::string> environmentWith(const std::vector<std::string>& env);

// Where a started program's standard output and error go: the two
// descriptors, or both to file (made anew, 0600) when it is named.
struct ChildOutput {
    int outFd = -1, errFd = -1;
    std::string file;
};

// Starts the program with exactly envList, standard input from /dev/null,
// in cwd ("" keeps the current folder); does not wait for it.
base::Result<pid_t> spawnChild(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& envList, const ChildOutput& output,
                               const std::string& cwd = "");

// The threads this process runs now. A forked child may run the code under
// test (which allocates, takes locks) only when the parent had no other.
int threadCount();

// Whether the process whose ID a program wrote to pidFile has ended; a
// zombie waiting for its reaper counts. False while the file is empty.
bool processEnded(const std::string& pidFile);

// The program process pid runs, as its /proc/PID/exe link names it; "" when
// the process is gone. Under binfmt_misc the link is the emulator and the
// program is the next word of /proc/PID/cmdline, the path it was started by.
std::string programOf(pid_t pid);

// The processes running a program from under folder, whoever started them.
std::vector<pid_t> processesRunningFrom(const std::string& folder);

// The built agent (build/Tolvane.app/Contents/MacOS/Tolvane).
std::string agentPath();

// The library that, preloaded, kills the process at a chosen rename
// (tests/testkit/kill_at_rename.cpp).
std::string killAtRenameLibrary();

}  // namespace testkit
