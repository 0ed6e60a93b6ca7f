// The web windows of a build with Qt WebEngine: one window per page, hidden
// rather than freed when closed, all on one persistent profile.
#include <unistd.h>

#include <map>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include "native/qt/host.h"
#include "native/qt/menu_icon.h"
#include "native/qt/web_page.h"
#include "native/qt/web_rules.h"
#include "native/qt/web_windows.h"

namespace ztqt {

namespace {

// Shared by every window for the life of the process, so the chat's login
// and cookies survive a closed window and a restart.
QWebEngineProfile* sharedProfile() {
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile("tolvane", qApp);
        made->setPersistentStoragePath(webDataFolder());
        made->setCachePath(webDataFolder() + "/cache");
        return made;
    }();
    return profile;
}

QRect screenArea() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

bool sandboxTurnedOff() {
    return qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == "1" ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

// Where the helper process reads its Qt paths: its own qt.conf when the
// program has one (a bundle), else the system's Qt.
QString helperProblem() {
    const QString helpers = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath);
    const QString helper = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH", helpers + "/QtWebEngineProcess");
    if (!QFileInfo(helper).isExecutable()) return "нет " + helper;
    const bool bundled = QFileInfo::exists(QCoreApplication::applicationDirPath() + "/qt.conf");
    const QString helperConf = QFileInfo(helper).absolutePath() + "/qt.conf";
    if (bundled && !QFileInfo::exists(helperConf)) return "нет " + helperConf;
    return {};
}

QString resourcesProblem() {
    QString folder = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH");
    if (folder.isEmpty()) folder = QLibraryInfo::path(QLibraryInfo::DataPath) + "/resources";
    const QString pak = folder + "/qtwebengine_resources.pak";
    return QFileInfo::exists(pak) ? QString() : "нет " + pak;
}

// Chromium ends the whole process when it finds no keyboard layouts (the
// desktop's xkb-data); off-screen it never asks for them.
QString keyboardProblem() {
    if (QGuiApplication::platformName() == "offscreen") return {};
    QString root = qEnvironmentVariable("XKB_CONFIG_ROOT", "/usr/share/X11/xkb");
    return QFileInfo::exists(root + "/rules/evdev") ? QString() : "нет раскладок клавиатуры в " + root;
}

class EngineWindows : public WebWindows {
public:
    explicit EngineWindows(bool offscreen) : m_offscreen(offscreen), m_browser(browserWindows(offscreen)) {}
    ~EngineWindows() override {
        for (auto& [page, window] : m_windows) delete window;
    }

    bool chatActive() const override {
        QWidget* chat = window(0);
        return chat && chat->isVisible() && chat->isActiveWindow() &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    }

    QWidget* window(int page) const override {
        auto found = m_windows.find(page);
        return found == m_windows.end() ? nullptr : found->second;
    }

protected:
    void show(int page, const QUrl& url, const QString& title, bool activate) override {
        QWidget* shown = window(page);
        if (!shown) shown = m_windows[page] = makeWindow(page);
        shown->setWindowTitle(title);
        shown->findChild<QWebEngineView*>()->load(url);
        if (m_offscreen || !activate) return;
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
        shown->show();
        shown->raise();
        shown->activateWindow();
    }

private:
    QWidget* makeWindow(int page) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setWindowIcon(appIcon());
        auto* view = new QWebEngineView(window);
        auto* webPage = new ZTWebPage(sharedProfile(), TOLVANE_SERVICE_HOST, view);
        view->setPage(webPage);
        QObject::connect(webPage, &QWebEnginePage::loadFinished, window, [window](bool ok) {
            logLine("веб-окно «" + window->windowTitle().toStdString() + "»: страница " +
                    (ok ? "загружена" : "не загрузилась"));
        });
        // The page's process is a process of its own: however it ends, the
        // agent goes on, and the page opens in the browser instead.
        QObject::connect(
            webPage, &QWebEnginePage::renderProcessTerminated, window,
            [this, page, window](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                if (status == QWebEnginePage::NormalTerminationStatus) return;
                pageProcessEnded(page, window, code);
            });
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        const QRect frame = webFrame(page, screenArea());
        window->setMinimumSize(webMinimumSize(frame));
        window->setGeometry(frame);
        // Esc and Ctrl+W close (hide) the page's window, as a dialog's keys do.
        for (QKeySequence key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto* shortcut = new QShortcut(key, window);
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
        }
        return window;
    }

    void pageProcessEnded(int page, QWidget* window, int code) {
        logLine("веб-окно «" + window->windowTitle().toStdString() + "»: процесс страницы завершился (код " +
                std::to_string(code) + "), открываю её в браузере");
        const std::map<int, WebShown> all = shown();
        auto last = all.find(page);
        if (last == all.end()) return;
        window->hide();
        m_browser->open(page, QUrl(last->second.url), last->second.title, false);
    }

    bool m_offscreen;
    std::unique_ptr<WebWindows> m_browser;
    std::map<int, QWidget*> m_windows;
};

}  // namespace

QString engineCannotStart() {
    // Chromium refuses to run as root with its sandbox, and turning the
    // sandbox off is the person's choice (QTWEBENGINE_DISABLE_SANDBOX=1),
    // never this program's.
    if (::geteuid() == 0 && !sandboxTurnedOff()) return "Tolvane запущен от root, веб-движок так не работает";
    for (auto check : {helperProblem, resourcesProblem, keyboardProblem})
        if (QString problem = check(); !problem.isEmpty()) return problem;
    return {};
}

std::unique_ptr<WebWindows> engineWindows(bool offscreen) {
    return std::make_unique<EngineWindows>(offscreen);
}

}  // namespace ztqt
