// What the backup copies need from the desktop app, installed by it so this
// folder does not depend on the app. Each does nothing until set, which is
// right for command-line runs.
#pragma once

#include "base/call.h"

namespace backup {

struct AppCalls {
    // After every save of the state; must not make its caller wait.
    base::Call<void()> stateChanged{[] {}};
};

// Set before any backup task runs.
AppCalls& appCalls();

}  // namespace backup
