// The launch decision and the command dispatcher. The subsystems that own
// the commands hand their entry points in through Entrypoints, so the core
// does not depend on them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/config.h"

namespace core {

using Args = std::vector<std::string>;

struct Entrypoints {
    // The desktop start sequence; returns when the app terminates. files are
    // those opened with the program from the file manager (usually none).
    std::function<void(const Args& files)> runApp;
    // Prints the named files as a drop batch; returns the exit status.
    std::function<int(Config&, const Args& paths)> dropCLI;
    // `test` with a printer ID and optionally a size.
    std::function<void(const Args& rest)> cliTest;
    // `loginitem` as the single argument.
    std::function<void()> loginItem;
    // Command word -> command; arguments after the word.
    std::map<std::string, std::function<void(Config&, const Args& rest)>> commands;
};

// The fourteen words that are never taken for file names.
bool isCommandWord(const std::string& word);
bool isDesktopLaunch(const Args& args);
// Started by the file manager's "Open with" (the desktop entry sets the marker).
bool isOpenWith(const Args& args);
bool isDropArgs(const Args& args);
// The files a desktop launch opens: all of "Open with"'s, or the paths after
// `run` (an option-like word is no path).
Args launchFiles(const Args& args, bool openWith);

// Points the logger at "agent.log" in the data folder and standard error.
void setupLog();

// Runs the program with argv[1..]; returns the exit status.
int runMain(const Args& args, const Entrypoints& entry);

}  // namespace core
