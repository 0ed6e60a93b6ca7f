// Recording go callbacks for the window layer's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "native/areas.h"

namespace ztqt::test {

struct Call {
    std::string name;
    std::vector<std::string> args;
    bool onMainThread = false;
};

void resetCalls();
std::vector<Call> calls();
std::vector<Call> callsNamed(const std::string& name);
// The lines the window layer logged since the last resetCalls.
std::vector<std::string> logLines();
// Runs inside every callback, after it was recorded (on the caller's thread).
void setOnCall(std::function<void(const Call&)> onCall);
// Hands the recording callbacks to the window layer (zt_window_entry).
const zt_host* recordingHost();

}  // namespace ztqt::test
