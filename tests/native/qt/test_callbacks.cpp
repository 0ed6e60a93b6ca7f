/*
 * Gives the window layer a table of plain functions that turn each call into a name and a list of
 * strings. All of them go through record, which stores the call and then runs the test's hook. The
 * table holds bare function pointers with no room for a context, so the records live in globals
 * shared by every test in the process; resetCalls clears them between tests.
 */
#include "native/qt/test_callbacks.h"

#include <cstdio>
#include <mutex>

#include "native/qt/hop.h"

namespace ztqt::test {

namespace {

// Guards the three variables below, since callbacks may come from other threads than the test's.
std::mutex callsMutex;
std::vector<Call> recorded;
std::function<void(const Call&)> hook;
std::vector<std::string> logged;

void record(std::string name, std::vector<std::string> args = {}) {
    // The thread is noted here, on the caller's side, before anything else runs.
    Call call{std::move(name), std::move(args), onMainThread()};
    std::function<void(const Call&)> onCall;
    {
        std::lock_guard lock(callsMutex);
        recorded.push_back(call);
        // The hook is copied under the lock but run after it is released: the mutex is not
        // recursive, so a hook that calls calls() or setOnCall() would otherwise deadlock.
        onCall = hook;
    }
    if (onCall) onCall(call);
}

// Keeps a null pointer apart from an empty string, and avoids building a std::string from null.
std::string text(const char* s) { return s ? s : "<null>"; }

}  // namespace

void resetCalls() {
    std::lock_guard lock(callsMutex);
    recorded.clear();
    logged.clear();
    hook = nullptr;
}

std::vector<std::string> logLines() {
    std::lock_guard lock(callsMutex);
    return logged;
}

std::vector<Call> calls() {
    std::lock_guard lock(callsMutex);
    return recorded;
}

// Takes no lock itself, as calls() already does, and filters the copy it returns, keeping call
// order.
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

namespace {

using std::to_string;

void started() { record("goStarted"); }
void windowOpened() { record("goWindowOpened"); }
void pair(const char* code) { record("goPair", {text(code)}); }
void help() { record("goHelp"); }
void openChat() { record("goOpenChat"); }
void openProfile() { record("goOpenProfile"); }
// Numbers are stored as decimal text: ("p1", nullptr, 1) is recorded as {"p1", "<null>", "1"}.
void printHere(const char* id, const char* size, int32_t flip) {
    record("goPrintHere", {text(id), text(size), to_string(flip)});
}
void testPrint(const char* id, const char* size, int32_t flip) {
    record("goTestPrint", {text(id), text(size), to_string(flip)});
}
void flip(const char* id, int32_t flip) { record("goFlip", {text(id), to_string(flip)}); }
void showMode(int32_t mode) { record("goShowMode", {to_string(mode)}); }
void backupDir(const char* path) { record("goBackupDir", {text(path)}); }
void dropFiles(const char* paths, int32_t source) { record("goDropFiles", {text(paths), to_string(source)}); }
void dropPrinter(const char* id, int32_t bySeller) {
    record("goDropPrinter", {text(id), to_string(bySeller)});
}
void dropSize(const char* size) { record("goDropSize", {text(size)}); }
void dropFlip(int32_t flip) { record("goDropFlip", {to_string(flip)}); }
void dropProto(int32_t index) { record("goDropProto", {to_string(index)}); }
void pairOpen(int32_t open) { record("goPairOpen", {to_string(open)}); }
void support() { record("goSupport"); }
void addPrinter(const char* address, int32_t anyway) {
    record("goAddPrinter", {text(address), to_string(anyway)});
}

const zt_callbacks kRecording = {
    .started = started,
    .window_opened = windowOpened,
    .pair = pair,
    .help = help,
    .open_chat = openChat,
    .open_profile = openProfile,
    .print_here = printHere,
    .test_print = testPrint,
    .flip = flip,
    .show_mode = showMode,
    .backup_dir = backupDir,
    .drop_files = dropFiles,
    .drop_printer = dropPrinter,
    .drop_size = dropSize,
    .drop_flip = dropFlip,
    .drop_proto = dropProto,
    .pair_open = pairOpen,
    .support = support,
    .add_printer = addPrinter,
};

void logLine(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    std::lock_guard lock(callsMutex);
    logged.push_back(text(line));
}

const zt_host kHost = {&kRecording, logLine};

}  // namespace

// Points to a static object, so the window layer may keep it for the whole run.
const zt_host* recordingHost() { return &kHost; }

}  // namespace ztqt::test
