// Runs a program as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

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

// In a forked child: standard input from /dev/null, output and error to the
// given descriptors, then the program with exactly envList; never returns.
[[noreturn]] void execInChild(const std::string& program, const std::vector<std::string>& args,
                              std::vector<std::string>& envList, int outFd, int errFd);

// The built agent (build/Tolvane.app/Contents/MacOS/Tolvane).
std::string agentPath();

// The library that, preloaded, kills the process at a chosen rename
// (tests/testkit/kill_at_rename.cpp).
std::string killAtRenameLibrary();

}  // namespace testkit
