// The launch decision and the command dispatcher. The subsystems that own
// the commands hand their entry points in through appCalls(), so the core
// does not depend on them.
#pragma once

#include <string>

#include "core/app_calls.h"

namespace core {

// The fifteen words that are never taken for file names.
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

// Runs the program with argv[1..] on the entry points in appCalls(); returns
// the exit status the entry point answered. An unknown word, or a desktop
// start in a build without the window, is logged and ends the process with 1.
int runMain(const Args& args);

}  // namespace core
