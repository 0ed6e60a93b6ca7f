// What the updater needs from the desktop app, installed by it at start so
// this folder does not depend on the app. Each does nothing until set, which
// is right for command-line runs.
#pragma once

#include "base/call.h"

namespace update {

struct AppCalls {
    base::Call<void()> pauseWork{[] {}};
    base::Call<void()> resumeWork{[] {}};
    base::Call<void()> hideUI{[] {}};
    base::Call<void()> unhideUI{[] {}};
};

// Set before the update loop or the start-up step runs.
AppCalls& appCalls();

}  // namespace update
