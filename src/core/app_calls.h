// The commands' and the desktop start's entry points, which the subsystems
// that own them hand to the dispatcher, so the core does not depend on them.
// The program sets them before runMain; one not set is not in this build.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/call.h"
#include "core/config.h"

namespace core {

using Args = std::vector<std::string>;

struct AppCalls {
    // The desktop start sequence; returns when the app terminates. files are
    // those opened with the program from the file manager (usually none).
    base::Call<void(const Args& files)> runApp;
    // Prints the named files as a drop batch; returns the exit status.
    base::Call<int(Config&, const Args& paths)> dropCLI;
    // `test` with a printer ID and optionally a size.
    base::Call<void(const Args& rest)> cliTest;
    // `loginitem` as the single argument.
    base::Call<void()> loginItem;
    // Command word -> command; arguments after the word. Filled before
    // runMain, read only after.
    std::map<std::string, base::Call<void(Config&, const Args& rest)>> commands;
};

AppCalls& appCalls();

}  // namespace core
