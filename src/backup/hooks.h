// What the backup copies need from the desktop app, installed by it so this
// folder does not depend on the app. Each does nothing until set, which is
// right for command-line runs.
#pragma once

#include <functional>

namespace backup {

struct Hooks {
    // After every save of the state; must not make its caller wait.
    std::function<void()> stateChanged = [] {};
};

// Set once, before any backup task runs.
Hooks& hooks();

}  // namespace backup
