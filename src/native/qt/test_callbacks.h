// A recording definition of the go callbacks for the native layer's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ztqt::test {

struct Call {
    std::string name;
    std::vector<std::string> args;
    bool onMainThread = false;
};

void resetCalls();
std::vector<Call> calls();
std::vector<Call> callsNamed(const std::string& name);
// Runs inside every callback, after it was recorded (on the caller's thread).
void setOnCall(std::function<void(const Call&)> onCall);

}  // namespace ztqt::test
