/*
 * Defines the go callbacks so that each call is kept as a Call: its name, its arguments as text
 * and whether it came on the main thread. They all pass through record, which appends to one list
 * and then runs the test's hook. One mutex guards the list and the hook, and tests read copies of
 * the list, so callbacks may arrive on other threads meanwhile. resetCalls drops the hook too, so
 * setOnCall has to come after it.
 */
#include "native/qt/test_callbacks.h"

#include <mutex>

#include "native/bridge.h"
#include "native/qt/hop.h"

namespace ztqt::test {

namespace {

std::mutex callsMutex;
std::vector<Call> recorded;
std::function<void(const Call&)> hook;

void record(std::string name, std::vector<std::string> args = {}) {
    Call call{std::move(name), std::move(args), onMainThread()};
    std::function<void(const Call&)> onCall;
    {
        std::lock_guard lock(callsMutex);
        recorded.push_back(call);
        // The hook is copied under the lock but run after its release: std::mutex is not
        // recursive, so a hook that calls calls() or setOnCall() would otherwise deadlock.
        onCall = hook;
    }
    if (onCall) onCall(call);
}

// Null gets a marker of its own, so that a test can tell it from an empty string; a std::string
// must not be built from null.
std::string text(const char* s) { return s ? s : "<null>"; }

}  // namespace

void resetCalls() {
    std::lock_guard lock(callsMutex);
    recorded.clear();
    hook = nullptr;
}

std::vector<Call> calls() {
    std::lock_guard lock(callsMutex);
    return recorded;
}

std::vector<Call> callsNamed(const std::string& name) {
    std::vector<Call> out;
    for (auto& call : calls())
        if (call.name == name) out.push_back(call);
    return out;
}

void setOnCall(std::function<void(const Call&)> onCall) {
    std::lock_guard lock(callsMutex);
    hook = std::move(onCall);
}

}  // namespace ztqt::test

using std::to_string;
using ztqt::test::record;
using ztqt::test::text;

extern "C" {

void goStarted(void) { record("goStarted"); }
void goWindowOpened(void) { record("goWindowOpened"); }
void goPair(const char* code) { record("goPair", {text(code)}); }
void goHelp(void) { record("goHelp"); }
void goOpenChat(void) { record("goOpenChat"); }
void goOpenProfile(void) { record("goOpenProfile"); }
void goPrintHere(const char* id, const char* size, int32_t flip) {
    record("goPrintHere", {text(id), text(size), to_string(flip)});
}
void goTestPrint(const char* id, const char* size, int32_t flip) {
    record("goTestPrint", {text(id), text(size), to_string(flip)});
}
void goFlip(const char* id, int32_t flip) { record("goFlip", {text(id), to_string(flip)}); }
void goShowMode(int32_t mode) { record("goShowMode", {to_string(mode)}); }
void goBackupDir(const char* path) { record("goBackupDir", {text(path)}); }
void goDropFiles(const char* paths, int32_t source) {
    record("goDropFiles", {text(paths), to_string(source)});
}
void goDropPrinter(const char* id) { record("goDropPrinter", {text(id)}); }
void goDropSize(const char* size) { record("goDropSize", {text(size)}); }
void goDropFlip(int32_t flip) { record("goDropFlip", {to_string(flip)}); }
void goDropProto(int32_t index) { record("goDropProto", {to_string(index)}); }
void goPairOpen(int32_t open) { record("goPairOpen", {to_string(open)}); }
void goSupport(void) { record("goSupport"); }

}  // extern "C"
