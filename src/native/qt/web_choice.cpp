// Which web windows the agent shows, chosen the first time a page opens: the
// engine's from the web module, or the desktop's browser when the build has
// no engine, ZENTREL_NO_WEBENGINE=1 asks for it, or the engine cannot start
// here (the checks, or a module that does not load).
#include <dlfcn.h>

#include <cstdlib>
#include <string_view>

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include "native/qt/host.h"
#include "native/qt/web_module.h"
#include "native/qt/web_windows.h"

#ifdef TOLVANE_WEBENGINE
// Qt's own, exported by QtGui for Qt WebEngine; no public header declares it.
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);
#endif

namespace ztqt {

namespace {

#ifdef TOLVANE_WEBENGINE
std::string& webModulePath() {
    static std::string path;
    return path;
}

bool browserAsked() {
    const char* value = std::getenv("ZENTREL_NO_WEBENGINE");
    return value && std::string_view(value) == "1";
}

std::string besideThisModule() {
    static const char here = 0;
    Dl_info info{};
    if (!::dladdr(&here, &info) || !info.dli_fname) return kWebModuleName;
    const std::string self = info.dli_fname;
    return self.substr(0, self.rfind('/') + 1) + kWebModuleName;
}

// Qt WebEngine draws through an OpenGL context shared with the application,
// which Qt makes at start when asked to (AA_ShareOpenGLContexts); made at
// start it would load the GPU driver into every agent, so it is made here,
// before the engine loads, as Qt makes it: kept even when it does not
// create, which the engine takes for drawing without the GPU.
void shareOpenGLContext() {
    if (qt_gl_global_share_context()) return;
    // Set late on purpose: Qt's warning that it belongs before the
    // application is kept out of the log.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
    auto* context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

void logFromModule(const char* line) { logLine(line ? line : ""); }

// The engine stays loaded for the life of the process once started: it
// cannot be unloaded, so the module is opened once and kept.
std::unique_ptr<WebWindows> engineWindows(bool offscreen, QString& why) {
    struct Opened {
        std::string path;
        WebEntry entry = nullptr;
        std::string failed;
    };
    static Opened opened;
    const std::string path = webModulePath().empty() ? besideThisModule() : webModulePath();
    if (opened.path != path) {
        opened = {path, nullptr, ""};
        shareOpenGLContext();
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = ::dlerror();
            opened.failed = error ? error : path;
        } else if (!(opened.entry = reinterpret_cast<WebEntry>(::dlsym(module, kWebEntryName)))) {
            opened.failed = path + ": нет функции " + kWebEntryName;
        }
    }
    if (!opened.entry) {
        why = QString::fromStdString(opened.failed);
        return nullptr;
    }
    return std::unique_ptr<WebWindows>(opened.entry(logFromModule, offscreen));
}

std::unique_ptr<WebWindows> choose(bool offscreen) {
    if (browserAsked()) return browserWindows(offscreen);
    QString why = engineCannotStart();
    if (why.isEmpty())
        if (auto engine = engineWindows(offscreen, why)) return engine;
    logLine("веб-окна открываются в браузере: " + why.toStdString());
    return browserWindows(offscreen);
}

// Nothing of the engine is looked at or loaded until a page opens.
class OnFirstOpen : public WebWindows {
public:
    explicit OnFirstOpen(bool offscreen) : m_offscreen(offscreen) {}
    bool chatActive() const override { return m_chosen && m_chosen->chatActive(); }
    QWidget* window(int page) const override { return m_chosen ? m_chosen->window(page) : nullptr; }

protected:
    void show(int page, const QUrl& url, const QString& title, bool activate) override {
        if (!m_chosen) m_chosen = choose(m_offscreen);
        m_chosen->open(page, url, title, activate);
    }

private:
    bool m_offscreen;
    std::unique_ptr<WebWindows> m_chosen;
};
#endif

}  // namespace

#ifdef TOLVANE_WEBENGINE
void setWebModulePath(std::string path) { webModulePath() = std::move(path); }
#endif

std::unique_ptr<WebWindows> makeWebWindows(bool offscreen) {
#ifdef TOLVANE_WEBENGINE
    return std::make_unique<OnFirstOpen>(offscreen);
#else
    return browserWindows(offscreen);
#endif
}

}  // namespace ztqt
