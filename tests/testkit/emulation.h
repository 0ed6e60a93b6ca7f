// The arm64 build's tests run on x86-64 machines under qemu-user, which
// differs from a board in a few ways; the tests name each where they meet it.
#pragma once

#include <sys/types.h>

#include <string>

namespace testkit {

// Whether TOLVANE_EMULATED names an emulator (the cross build's test runs
// set it to "qemu-user").
bool underEmulation();

// The program process pid runs, as its /proc/PID/exe link names it; "" when
// the process is gone. Under binfmt_misc the link is the emulator and the
// program is the next word of /proc/PID/cmdline, the path it was started by.
std::string programOf(pid_t pid);

}  // namespace testkit
