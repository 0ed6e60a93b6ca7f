// The program's side of the window layer. Qt and the ninety libraries it
// brings are loaded only when the desktop app starts (libtolvane-window.so
// beside the program), so commands and drop batches start in a few
// milliseconds.
#include "native/loader/window_loader.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "base/log.h"
#include "native/loader/module_file.h"

namespace {

constexpr const char* kModuleName = "libtolvane-window.so";

zt_host g_host{nullptr, nullptr};
std::atomic<const zt_window_area*> g_module{nullptr};

void logToAgent(const char* line) { base::logLine(line); }

// Without its window the agent still prints, as on a machine without a
// screen: the desktop start runs on a table that has no window, until quit.
namespace windowless {

std::mutex mutex;
std::condition_variable quitAsked;
bool quitting = false;
std::string filesAtStart;

void appRun(int32_t, int32_t) {
    g_host.go->started();
    std::unique_lock lock(mutex);
    if (!filesAtStart.empty()) {
        std::string files = std::move(filesAtStart);
        lock.unlock();
        g_host.go->drop_files(files.c_str(), 1);
        lock.lock();
    }
    quitAsked.wait(lock, [] { return quitting; });
}

void quit() {
    std::lock_guard lock(mutex);
    quitting = true;
    quitAsked.notify_all();
}

void openFiles(const char* paths) {
    std::lock_guard lock(mutex);
    filesAtStart = paths ? paths : "";
}

const zt_window_area kTable = {
    .app_run = appRun,
    .ui_state = [](const char*) {},
    .ui_show = [] {},
    .ui_hide = [] {},
    .ui_unhide = [] {},
    .ui_quit = quit,
    .post_show = [] {},
    .post_files = [](const char*) -> int32_t { return 0; },
    .open_files = openFiles,
    .open_url = [](const char*) -> int32_t { return 0; },
    .web_open = [](int32_t, const char*, const char*) {},
    .notice = [](const char*, const char*, const char*) {},
    .chat_new = [](int32_t) {},
    .ui_test_pair = [](const char*) {},
    .ui_test_flip = [] {},
    .ui_test_help = [] {},
    .ui_test_connect = [] {},
    .ui_test_show = [](int32_t) {},
    .ui_test_close_web = [] {},
    .ui_snapshot = [](const char*, const char*) {},
};

}  // namespace windowless

// A module that does not load (a library of the desktop missing, a broken
// copy) costs the window, never the printing.
const zt_window_area* openModule() {
    std::string why;
    auto entry = reinterpret_cast<zt_window_entry_fn>(native::moduleEntry(kModuleName, ZT_WINDOW_ENTRY, why));
    if (entry) return entry(&g_host);
    base::logf("окно помощника не загрузилось (%s): работаю без окна, печать идёт как обычно", why);
    return &windowless::kTable;
}

// Loads the window layer once.
const zt_window_area& loaded() {
    static std::once_flag once;
    std::call_once(once, [] { g_module = openModule(); });
    return *g_module.load();
}

// The window layer's table, or nullptr while it is not loaded.
const zt_window_area* ifLoaded() { return g_module.load(); }

#define IF_LOADED(fn, params, args)           \
    void fn params {                          \
        if (auto* m = ifLoaded()) m->fn args; \
    }

IF_LOADED(ui_state, (const char* doc), (doc))
IF_LOADED(ui_show, (), ())
IF_LOADED(ui_hide, (), ())
IF_LOADED(ui_unhide, (), ())
IF_LOADED(ui_quit, (), ())
IF_LOADED(web_open, (int32_t kind, const char* url, const char* title), (kind, url, title))
IF_LOADED(notice, (const char* title, const char* body, const char* link), (title, body, link))
IF_LOADED(chat_new, (int32_t unread), (unread))
IF_LOADED(ui_test_pair, (const char* code), (code))
IF_LOADED(ui_test_flip, (), ())
IF_LOADED(ui_test_help, (), ())
IF_LOADED(ui_test_connect, (), ())
IF_LOADED(ui_test_show, (int32_t index), (index))
IF_LOADED(ui_test_close_web, (), ())
IF_LOADED(ui_snapshot, (const char* picture, const char* menu), (picture, menu))

int32_t open_url(const char* url) {
    auto* m = ifLoaded();
    return m ? m->open_url(url) : 0;
}

const zt_window_area kOnDemand = {
    .app_run = [](int32_t quiet, int32_t show_mode) { loaded().app_run(quiet, show_mode); },
    .ui_state = ui_state,
    .ui_show = ui_show,
    .ui_hide = ui_hide,
    .ui_unhide = ui_unhide,
    .ui_quit = ui_quit,
    .post_show = [] { loaded().post_show(); },
    .post_files = [](const char* paths) { return loaded().post_files(paths); },
    .open_files = [](const char* paths) { loaded().open_files(paths); },
    .open_url = open_url,
    .web_open = web_open,
    .notice = notice,
    .chat_new = chat_new,
    .ui_test_pair = ui_test_pair,
    .ui_test_flip = ui_test_flip,
    .ui_test_help = ui_test_help,
    .ui_test_connect = ui_test_connect,
    .ui_test_show = ui_test_show,
    .ui_test_close_web = ui_test_close_web,
    .ui_snapshot = ui_snapshot,
};

}  // namespace

const zt_window_area* native::windowModule(const zt_callbacks* go) {
    g_host = {go, logToAgent};
    return &kOnDemand;
}

const zt_window_area* native::noWindow(const zt_callbacks* go) {
    g_host = {go, logToAgent};
    return &windowless::kTable;
}
