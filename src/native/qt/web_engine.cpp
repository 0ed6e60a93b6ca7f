// The web windows on Qt WebEngine, the web module's content: one window per
// page, hidden rather than freed when closed, all on one persistent profile.
// A closed window lets its page go (and with it the page's process); the next
// open loads the page in a new view in the same window.
#include <malloc.h>

#include <map>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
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
        viewIn(page, shown)->load(url);
        if (m_offscreen || !activate) return;
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
        shown->show();
        shown->raise();
        shown->activateWindow();
    }

private:
    // Lets a closed window's page go. The close may come from inside the
    // view (a key it handles), so the view is taken out now and freed later.
    class PageDropper : public QObject {
    public:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Close) return false;
            if (auto* view = watched->findChild<QWebEngineView*>()) {
                view->setParent(nullptr);
                // What the page held goes back to the system, not only to the heap.
                QObject::connect(view, &QObject::destroyed, [] { ::malloc_trim(0); });
                view->deleteLater();
            }
            return false;
        }
    };

    QWidget* makeWindow(int page) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setWindowIcon(appIcon());
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        const QRect frame = webFrame(page, screenArea());
        window->setMinimumSize(webMinimumSize(frame));
        window->setGeometry(frame);
        // Esc and Ctrl+W close (hide) the page's window, as a dialog's keys do.
        for (QKeySequence key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto* shortcut = new QShortcut(key, window);
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
        }
        window->installEventFilter(&m_closing);
        return window;
    }

    QWebEngineView* viewIn(int page, QWidget* window) {
        if (auto* view = window->findChild<QWebEngineView*>()) return view;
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
        window->layout()->addWidget(view);
        return view;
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
    PageDropper m_closing;
    std::map<int, QWidget*> m_windows;
};

}  // namespace

std::unique_ptr<WebWindows> engineWindows(bool offscreen) {
    return std::make_unique<EngineWindows>(offscreen);
}

}  // namespace ztqt
