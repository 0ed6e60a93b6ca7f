// The web windows of a build with Qt WebEngine: one window per page, hidden
// rather than freed when closed, all on one persistent profile.
#include <map>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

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
    explicit EngineWindows(bool offscreen) : m_offscreen(offscreen) {}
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
        view->setPage(new ZTWebPage(sharedProfile(), TOLVANE_SERVICE_HOST, view));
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

    bool m_offscreen;
    std::map<int, QWidget*> m_windows;
};

}  // namespace

std::unique_ptr<WebWindows> engineWindows(bool offscreen) {
    return std::make_unique<EngineWindows>(offscreen);
}

}  // namespace ztqt
