// What the updater needs from the desktop app, installed by it at start so
// this folder does not depend on the app. Each does nothing until set, which
// is right for command-line runs.
#pragma once

#include <functional>

namespace update {

struct Hooks {
    std::function<void()> pauseWork = [] {};
    std::function<void()> resumeWork = [] {};
    std::function<void()> hideUI = [] {};
    std::function<void()> unhideUI = [] {};
};

// Set once, before the update loop or the start-up step runs.
Hooks& hooks();

}  // namespace update
