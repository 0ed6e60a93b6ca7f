// The native layer's callbacks. Each copies its texts and starts one task on
// the process's record, so the main thread never waits for the core.
#include "app/app.h"
#include "app/backup_side.h"
#include "app/printer_setup.h"
#include "app/show_mode.h"
#include "app/support_side.h"
#include "app/test_hooks.h"
#include "base/log.h"
#include "drop/drop_files.h"
#include "drop/drop_panel.h"
#include "native/bridge.h"

namespace {

// Null becomes an empty string, because building a std::string from a null pointer is undefined.
// The result owns its characters, so a task can still read them after the native caller has reused
// or freed its buffer.
std::string copied(const char* text) { return text ? text : ""; }

void onTask(std::function<void()> task) { app::theApp().tasks.spawn(std::move(task)); }

}  // namespace

extern "C" {

// Both steps share one task, so the test hooks are applied only after start() has returned.
void goStarted(void) {
    onTask([] {
        app::App& a = app::theApp();
        a.start();
        app::testHooks(a, app::takeTestHooks());
    });
}

// The refresh comes first in the same task, so push() runs only once refreshPrinters() has
// returned.
void goWindowOpened(void) {
    onTask([] {
        app::theApp().refreshPrinters();
        app::theApp().push();
    });
}

void goPair(const char* code) {
    onTask([typed = copied(code)] { app::theApp().pair(typed, std::chrono::seconds(5)); });
}

// The flag is changed inside set() rather than written directly; any nonzero value, not just 1,
// counts as open.
void goPairOpen(int32_t open) {
    onTask([open] { app::theApp().set([open](app::App& a) { a.pairing.open = open != 0; }); });
}

void goPrintHere(const char* id, const char* size, int32_t flip) {
    onTask([p = copied(id), t = copied(size), flip] { app::printHere(app::theApp(), p, t, flip != 0); });
}

void goTestPrint(const char* id, const char* size, int32_t flip) {
    onTask([p = copied(id), t = copied(size), flip] { app::testPrint(app::theApp(), p, t, flip != 0); });
}

void goFlip(const char* id, int32_t flip) {
    onTask([p = copied(id), flip] { app::saveFlip(app::theApp(), p, flip != 0); });
}

// saveShow() runs while the log line's arguments are built, so its result is logged on every call,
// success included.
void goShowMode(int32_t mode) {
    onTask([mode] { base::logf("значок: %d, %v", mode, app::saveShow(mode)); });
}

// The path list is split here, on the calling thread, before the task is spawned; the task then
// owns the finished list.
void goDropFiles(const char* paths, int32_t source) {
    const bool fromDock = source != 0;
    onTask([list = drop::droppedPaths(copied(paths)), fromDock] { drop::dropFiles(list, fromDock); });
}

void goDropPrinter(const char* printer_id, int32_t by_seller) {
    const drop::ChosenBy by = by_seller != 0 ? drop::ChosenBy::seller : drop::ChosenBy::window;
    onTask([id = copied(printer_id), by] { drop::choosePrinter(id, by); });
}

void goDropSize(const char* size) {
    onTask([typed = copied(size)] { drop::chooseSize(typed); });
}

// Only Flip is assigned, so the other fields of the settings that changeLocal hands over are left
// as they were.
void goDropFlip(int32_t flip) {
    const bool on = flip != 0;
    onTask([on] { drop::changeLocal([on](printers::PrinterSettings& s) { s.Flip = on; }); });
}

// An index that is not known returns before onTask, so it starts no task.
void goDropProto(int32_t index) {
    if (!drop::knownProtocolIndex(index)) return;
    onTask([index] { drop::chooseProtocol(index); });
}

void goHelp(void) {
    onTask([] { app::theApp().help(); });
}
void goOpenChat(void) {
    onTask([] { app::theApp().openWeb(0); });
}
void goOpenProfile(void) {
    onTask([] { app::theApp().openWeb(1); });
}
void goSupport(void) {
    onTask([] { app::openSupport(app::theApp()); });
}
void goAddPrinter(const char* address, int32_t anyway) {
    onTask([a = copied(address), anyway] { app::theApp().addNetworkPrinter(a, anyway != 0); });
}
void goBackupDir(const char* path) {
    onTask([p = copied(path)] { app::chooseBackupDir(app::theApp(), p); });
}

}  // extern "C"
