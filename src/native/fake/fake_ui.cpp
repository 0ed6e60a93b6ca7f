/*
 * Holds the state shared by all the fakes, the call log, and the window area, whose functions do
 * little more than log their arguments as text. Everything goes through record, which appends
 * under the mutex and wakes waiters, so a test can block until the core has sent enough state
 * documents. The mutex is not recursive: record has to be called before a function takes the lock,
 * not while holding it.
 */
#include <algorithm>

#include "native/fake/fake_state.h"

namespace fake {
namespace detail {

// Built on first use, so it does not depend on the initialization order of static objects in
// different files.
State& state() {
    static State s;
    return s;
}

}  // namespace detail

using detail::state;

void record(std::string name, std::vector<std::string> args) {
    std::lock_guard lock(state().mu);
    state().calls.push_back({std::move(name), std::move(args)});
    state().recorded.notify_all();
}

// One lock covers the whole reset, so other threads cannot see it half done; the per-area parts
// must therefore not lock. The DNS-SD callback and the count of open PDF documents stay as they
// are.
void reset() {
    auto& s = state();
    std::lock_guard lock(s.mu);
    s.calls.clear();
    s.openURLResult = 1;
    detail::resetUsb(s);
    detail::resetPdf(s);
    detail::resetSystem(s);
    detail::resetDnssd(s);
}

std::vector<Call> calls() {
    std::lock_guard lock(state().mu);
    return state().calls;
}

std::vector<Call> callsNamed(const std::string& name) {
    std::vector<Call> out;
    // The loop walks the copy returned by calls(), so the lock is not held while filtering.
    for (auto& c : calls())
        if (c.name == name) out.push_back(c);
    return out;
}

std::vector<std::string> stateDocuments() {
    std::vector<std::string> docs;
    for (auto& c : callsNamed("zt_ui_state")) docs.push_back(c.args.at(0));
    return docs;
}

bool waitForStateDocuments(size_t n, std::chrono::milliseconds timeout) {
    auto& s = state();
    std::unique_lock lock(s.mu);
    // The predicate runs with the lock held, so it reads s.calls directly; calling calls() here
    // would deadlock. It is also checked before the first wait, so documents already recorded
    // count, and false means the timeout passed with fewer than n.
    return s.recorded.wait_for(lock, timeout, [&] {
        return static_cast<size_t>(std::count_if(s.calls.begin(), s.calls.end(),
                                                 [](const Call& c) { return c.name == "zt_ui_state"; })) >= n;
    });
}

void setOpenURLResult(int32_t result) {
    std::lock_guard lock(state().mu);
    state().openURLResult = result;
}

}  // namespace fake

namespace {
// A null pointer is logged as "<null>", which keeps it apart from an empty string and avoids
// building a std::string from null.
std::string text(const char* s) { return s ? s : "<null>"; }

void app_run(int32_t quiet, int32_t show_mode) {
    fake::record("zt_app_run", {std::to_string(quiet), std::to_string(show_mode)});
}
void ui_state(const char* doc) { fake::record("zt_ui_state", {text(doc)}); }
void ui_show(void) { fake::record("zt_ui_show", {}); }
void ui_hide(void) { fake::record("zt_ui_hide", {}); }
void ui_unhide(void) { fake::record("zt_ui_unhide", {}); }
void ui_quit(void) { fake::record("zt_ui_quit", {}); }
void post_show(void) { fake::record("zt_post_show", {}); }
int32_t post_files(const char* paths) {
    fake::record("zt_post_files", {text(paths)});
    return 0;
}
void open_files(const char* paths) { fake::record("zt_open_files", {text(paths)}); }

int32_t open_url(const char* url) {
    fake::record("zt_open_url", {text(url)});
    // Taken only after record has released the mutex.
    std::lock_guard lock(fake::state().mu);
    return fake::state().openURLResult;
}

void web_open(int32_t kind, const char* url, const char* title) {
    fake::record("zt_web_open", {std::to_string(kind), text(url), text(title)});
}
void notice(const char* title, const char* body, const char* link) {
    fake::record("zt_notice", {text(title), text(body), text(link)});
}
void chat_new(int32_t unread) { fake::record("zt_chat_new", {std::to_string(unread)}); }

void ui_test_pair(const char* code) { fake::record("zt_ui_test_pair", {text(code)}); }
void ui_test_flip(void) { fake::record("zt_ui_test_flip", {}); }
void ui_test_help(void) { fake::record("zt_ui_test_help", {}); }
void ui_test_connect(void) { fake::record("zt_ui_test_connect", {}); }
void ui_test_show(int32_t index) { fake::record("zt_ui_test_show", {std::to_string(index)}); }
void ui_test_close_web(void) { fake::record("zt_ui_test_close_web", {}); }
void ui_snapshot(const char* picture, const char* menu) {
    fake::record("zt_ui_snapshot", {text(picture), text(menu)});
}

const zt_window_area kWindow = {
    .app_run = app_run,
    .ui_state = ui_state,
    .ui_show = ui_show,
    .ui_hide = ui_hide,
    .ui_unhide = ui_unhide,
    .ui_quit = ui_quit,
    .post_show = post_show,
    .post_files = post_files,
    .open_files = open_files,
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

namespace fake {

const zt_window_area* window() { return &kWindow; }

// Ready to hand to native::install; the tables are static, so the pointers stay valid.
native::Areas all() {
    return {.pdf = pdf(), .usb = usb(), .window = window(), .system = system(), .dnssd = dnssd()};
}

}  // namespace fake
