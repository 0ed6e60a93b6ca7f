// The commands' and the desktop start's entry points, which the subsystems
// that own them hand to the dispatcher, so the core does not depend on them.
// The program sets them before runMain; one not set is not in this build.
// Each answers the process's exit status; main returns it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/call.h"
#include "base/log.h"
#include "core/config.h"

namespace core {

using Args = std::vector<std::string>;

// The exit status of a command that failed; its message is in the log.
inline constexpr int kCommandFailed = 1;

// Logs the message (standard error and "agent.log") and answers
// kCommandFailed, for a command to return.
template <class... A>
int commandFailed(std::string_view fmt, const A&... args) {
    base::logf(fmt, args...);
    return kCommandFailed;
}

struct AppCalls {
    // The desktop start sequence. A start that ends early (another copy
    // runs, say) answers its status; one that ran the app ends the process.
    // files are those opened with the program from the file manager
    // (usually none).
    base::Call<int(const Args& files)> runApp;
    // Prints the named files as a drop batch.
    base::Call<int(Config&, const Args& paths)> dropCLI;
    // `test` with a printer ID and optionally a size.
    base::Call<int(const Args& rest)> cliTest;
    // `loginitem` as the single argument.
    base::Call<int()> loginItem;
    // Command word -> command; arguments after the word. Filled before
    // runMain, read only after.
    std::map<std::string, base::Call<int(Config&, const Args& rest)>> commands;
};

AppCalls& appCalls();

}  // namespace core
