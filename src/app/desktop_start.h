// The desktop start: from the launch decision to the native run loop.
#pragma once

#include <string>
#include <vector>

namespace app {

// Runs on the process's main thread; when the app terminates it ends the
// process with status 0. A start that ends before the app runs (another
// copy runs, started from the Trash, no instance lock) answers its exit
// status; a failure is logged.
// files: paths opened with the program from the file manager or named after
// `run`, dropped once the app has started (or handed to the instance that
// runs already).
int runApp(const std::vector<std::string>& files);

}  // namespace app
