// The program's side of the window layer. Qt and the ninety libraries it
// brings are loaded only when the desktop app starts (libtolvane-window.so
// beside the program), so commands and drop batches start in a few
// milliseconds. Until the window layer is loaded, calls that need a window
// do nothing, as they do before the window exists.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "base/log.h"
#include "native/bridge.h"

namespace {

constexpr const char* kModuleName = "libtolvane-window.so";

std::atomic<void*> g_module{nullptr};

std::string moduleBeside() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    return self.substr(0, self.rfind('/') + 1) + kModuleName;
}

// Loads the window layer once; the desktop app cannot run without it.
void* loadModule() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string path = moduleBeside();
        void* m = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m) base::fatalf("окно помощника не загрузилось (%s): переустановите Tolvane", ::dlerror());
        g_module = m;
    });
    return g_module.load();
}

template <class F>
F* inModule(void* module, const char* name) {
    return module ? reinterpret_cast<F*>(::dlsym(module, name)) : nullptr;
}

// The window layer's function, or nullptr while it is not loaded.
template <class F>
F* ifLoaded(const char* name) {
    return inModule<F>(g_module.load(), name);
}

template <class F>
F* loaded(const char* name) {
    F* fn = inModule<F>(loadModule(), name);
    if (!fn) base::fatalf("окно помощника без функции %s: переустановите Tolvane", name);
    return fn;
}

}  // namespace

// The window layer calls these back; naming them here keeps them in the
// program for it to find.
[[gnu::used]] void (*const kCallbacks[])() = {
    reinterpret_cast<void (*)()>(&goStarted),     reinterpret_cast<void (*)()>(&goWindowOpened),
    reinterpret_cast<void (*)()>(&goPair),        reinterpret_cast<void (*)()>(&goHelp),
    reinterpret_cast<void (*)()>(&goOpenChat),    reinterpret_cast<void (*)()>(&goOpenProfile),
    reinterpret_cast<void (*)()>(&goPrintHere),   reinterpret_cast<void (*)()>(&goTestPrint),
    reinterpret_cast<void (*)()>(&goFlip),        reinterpret_cast<void (*)()>(&goShowMode),
    reinterpret_cast<void (*)()>(&goBackupDir),   reinterpret_cast<void (*)()>(&goDropFiles),
    reinterpret_cast<void (*)()>(&goDropPrinter), reinterpret_cast<void (*)()>(&goDropSize),
    reinterpret_cast<void (*)()>(&goDropFlip),    reinterpret_cast<void (*)()>(&goDropProto),
    reinterpret_cast<void (*)()>(&goPairOpen),    reinterpret_cast<void (*)()>(&goSupport),
};

#define FORWARD_VOID(name, params, args)                      \
    void name params {                                        \
        if (auto* fn = ifLoaded<void params>(#name)) fn args; \
    }

extern "C" {

void zt_app_run(int32_t quiet, int32_t show_mode) {
    loaded<void(int32_t, int32_t)>("zt_app_run")(quiet, show_mode);
}
void zt_post_show(void) { loaded<void()>("zt_post_show")(); }
int32_t zt_post_files(const char* paths) { return loaded<int32_t(const char*)>("zt_post_files")(paths); }
void zt_open_files(const char* paths) { loaded<void(const char*)>("zt_open_files")(paths); }

int32_t zt_open_url(const char* url) {
    auto* fn = ifLoaded<int32_t(const char*)>("zt_open_url");
    return fn ? fn(url) : 0;
}

FORWARD_VOID(zt_ui_state, (const char* doc), (doc))
FORWARD_VOID(zt_ui_show, (void), ())
FORWARD_VOID(zt_ui_hide, (void), ())
FORWARD_VOID(zt_ui_unhide, (void), ())
FORWARD_VOID(zt_ui_quit, (void), ())
FORWARD_VOID(zt_web_open, (int32_t kind, const char* url, const char* title), (kind, url, title))
FORWARD_VOID(zt_notice, (const char* title, const char* body, const char* link), (title, body, link))
FORWARD_VOID(zt_chat_new, (int32_t unread), (unread))
FORWARD_VOID(zt_ui_test_pair, (const char* code), (code))
FORWARD_VOID(zt_ui_test_flip, (void), ())
FORWARD_VOID(zt_ui_test_help, (void), ())
FORWARD_VOID(zt_ui_test_connect, (void), ())
FORWARD_VOID(zt_ui_test_show, (int32_t index), (index))
FORWARD_VOID(zt_ui_snapshot, (const char* picture, const char* menu), (picture, menu))

}  // extern "C"
