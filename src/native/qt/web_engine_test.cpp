// The web windows on Qt WebEngine against pages served on 127.0.0.1.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "native/bridge.h"
#include "native/qt/https_page.h"
#include "native/qt/notifier.h"
#include "native/qt/notify_server.h"
#include "native/qt/private_bus.h"
#include "native/qt/test_session.h"
#include "native/qt/url_catcher.h"
#include "native/qt/web_module.h"
#include "native/qt/web_rules.h"
#include "native/qt/web_windows.h"
#include "testkit/http_server.h"

namespace ztqt::test {

namespace {

// The ids are what clickLink() looks up, and the title is what openedChat() waits for; change
// either together with the tests.
const char* kChatPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>Чат</title></head><body>
<a id="out" href="/away">дальше</a>
<a id="mail" href="mailto:help@tolvane.ru">почта</a>
<a id="file" href="file:///etc/hostname">файл</a>
<a id="tg" href="tg://resolve?domain=tolvane">телеграм</a>
<a id="blank" href="/popup" target="_blank">окно</a>
</body></html>)";

// Pages that count how often each path was asked for.
class Pages {
public:
    // The handlers are in place before the server starts, so no request can find a path without
    // one.
    Pages() {
        for (const char* path : {"/chat", "/profile", "/away", "/popup", "/other"}) {
            m_http.server().Get(path, [this](const httplib::Request& request, httplib::Response& response) {
                {
                    // Requests are handled on the server's threads while the test reads the counts
                    // from its own.
                    std::lock_guard lock(m_mutex);
                    ++m_hits[request.path];
                }
                // Pages other than the chat are titled with their own path, so loaded(c, 1,
                // "/profile") can tell which one arrived.
                response.set_content(
                    request.path == "/chat" ? kChatPage : "<html><title>" + request.path + "</title></html>",
                    "text/html; charset=utf-8");
            });
        }
        m_http.start();
    }
    QString url(const char* path) const { return QString::fromStdString(m_http.url()) + path; }
    int hits(const std::string& path) {
        std::lock_guard lock(m_mutex);
        // A path nobody asked for yet is added here with a count of 0.
        return m_hits[path];
    }

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_hits;
    testkit::HttpServer m_http;  // last: stops before the members it uses go
};

// Null both when the window was not made yet and when it was closed, since closing takes the view
// out of it. Callers that use the result directly need an open page.
QWebEnginePage* pageOf(ZTController& c, int page) {
    QWidget* window = c.web().window(page);
    auto* view = window ? window->findChild<QWebEngineView*>() : nullptr;
    return view ? view->page() : nullptr;
}

// Looks at the document's own title, not the window's. Scripts in the tests also report their
// results by setting that title, so this doubles as the wait for a script's answer.
bool loaded(ZTController& c, int page, const QString& title) {
    QWebEnginePage* shown = pageOf(c, page);
    return shown && shown->title() == title;
}

// Opens the chat window on the test's pages; true once its page has loaded.
bool openedChat(ZTController& c, const Pages& pages) {
    c.openWeb(0, pages.url("/chat"), "Чат с Tolvane");
    return QTest::qWaitFor([&] { return loaded(c, 0, "Чат"); }, 20000);
}

// Returns before the script has run; its effect has to be waited for.
void run(ZTController& c, int page, const QString& script) { pageOf(c, page)->runJavaScript(script); }

// A real click on the link, as the seller makes it: script clicks carry no
// user gesture, and the engine keeps those from leaving the page.
bool clickLink(ZTController& c, int page, const QString& id) {
    // A negative x means no answer yet: the script's result comes through the event loop. A link
    // at left 8, 40 wide, gives x = 28. With an unknown id the script fails, the result is not a
    // pair, and the wait below runs out.
    QPoint centre(-1, -1);
    pageOf(c, page)->runJavaScript(
        QString("(function(){ var r = document.getElementById('%1').getBoundingClientRect();"
                " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            .arg(id),
        [&centre](const QVariant& result) {
            QVariantList xy = result.toList();
            if (xy.size() == 2) centre = QPoint(int(xy[0].toDouble()), int(xy[1].toDouble()));
        });
    if (!QTest::qWaitFor([&] { return centre.x() >= 0; }, 10000)) return false;
    // The view does not take mouse events itself; its focus proxy is the widget that draws the
    // page and receives input.
    QWidget* surface = c.web().window(page)->findChild<QWebEngineView*>()->focusProxy();
    if (!surface) return false;
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

// With offscreen off, windows really are shown and activated, which clicks, keys and chatActive()
// depend on.
ControllerOptions shownOptions() {
    ControllerOptions options = offscreenOptions();
    options.offscreen = false;
    return options;
}

// Answers the next modal box by the title of one of its buttons, from inside
// the box's own event loop; keeps the box's text.
class BoxAnswer : public QObject {
public:
    explicit BoxAnswer(QString button) : m_button(std::move(button)) {
        // The box blocks in its own event loop, but timers still fire there, so polling every 10
        // ms reaches it. When no box comes, the lists simply stay empty.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            // All titles are collected before the click, so the list is whole whichever button
            // matches.
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == m_button) b->click();
            // One answer per object: a second box would not be clicked away unseen.
            m_timer.stop();
        });
        m_timer.start(10);
    }
    QString text;
    QStringList buttons;

private:
    QString m_button;
    QTimer m_timer;
};

}  // namespace

TEST(WebWindows, ChatTwiceIsOneWindowReloadedAndTheProfileIsASecond) {
    QTemporaryDir home;
    // Has to come before the process opens its first engine page: the shared profile is made once
    // and keeps the storage path it got then, which is checked below.
    setenv("XDG_CONFIG_HOME", home.path().toUtf8().constData(), 1);
    Pages pages;
    SessionScope s(shownOptions());
    ZTController& c = s.controller();
    ASSERT_TRUE(openedChat(c, pages));
    QWidget* chat = c.web().window(0);
    c.openWeb(0, pages.url("/chat"), "Чат с Tolvane");
    // The title is no use for this wait, as the first load already left it at "Чат"; the second
    // request to the server proves the reload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.hits("/chat") == 2; }, 20000));
    EXPECT_EQ(c.web().window(0), chat);
    EXPECT_EQ(chat->windowTitle(), "Чат с Tolvane");
    EXPECT_TRUE(chat->isVisible());
    // The test screen is shorter than the chat: the window fits it.
    const QRect area = chat->screen()->availableGeometry();
    EXPECT_EQ(chat->geometry(), webFrame(0, area));
    // At least 40 pixels of the available height stay free: on an area 600 high the window may
    // take 560 at most.
    EXPECT_LE(chat->height(), area.height() - 40);
    EXPECT_EQ(chat->minimumSize(), webMinimumSize(webFrame(0, area)));

    c.openWeb(1, pages.url("/profile"), "Мои данные");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(c, 1, "/profile"); }, 20000));
    QWidget* profile = c.web().window(1);
    ASSERT_NE(profile, chat);
    EXPECT_EQ(profile->size(), webFrame(1, area).size());
    EXPECT_EQ(profile->windowTitle(), "Мои данные");
    EXPECT_EQ(c.web().shown()[1].url, pages.url("/profile"));
    // The same profile object, not an equal one: that is how both pages share one login and its
    // cookies.
    EXPECT_EQ(pageOf(c, 1)->profile(), pageOf(c, 0)->profile());
    EXPECT_EQ(pageOf(c, 0)->profile()->persistentStoragePath(), home.path() + "/Tolvane/web");
    // An off-the-record profile would keep cookies in memory only, and the login would be lost on
    // restart.
    EXPECT_FALSE(pageOf(c, 0)->profile()->isOffTheRecord());

    // Closing only hides the window and drops its view; the window stays in the map, so the next
    // open gives back the same pointer.
    chat->close();
    EXPECT_FALSE(chat->isVisible());
    c.openWeb(0, pages.url("/chat"), "Чат с Tolvane");
    EXPECT_EQ(c.web().window(0), chat);
    EXPECT_TRUE(chat->isVisible());

    // Esc and Ctrl+W close the window, even with the focus inside the page.
    for (QKeySequence key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(key.toString().toStdString());
        // The second key needs the window that Esc has just closed, so each round opens it again,
        // with a new view inside.
        c.openWeb(0, pages.url("/chat"), "Чат с Tolvane");
        // The shortcuts have window context and fire only while their window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(chat));
        // The key goes to the widget that holds the focus, which may be inside the page, and to
        // the window itself only when nothing has it.
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : chat;
        QTest::keySequence(focused, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !chat->isVisible(); }, 2000));
    }
}

// A closed window lets its page and the page's process go; the next open
// shows the same window with the page loaded anew.
TEST(WebWindows, AClosedWindowLetsItsPageGo) {
    Pages pages;
    SessionScope s(shownOptions());
    ZTController& c = s.controller();
    ASSERT_TRUE(openedChat(c, pages));
    QWidget* chat = c.web().window(0);
    // Read before closing, because afterwards pageOf() has no page to ask.
    const qint64 pid = pageOf(c, 0)->renderProcessPid();
    // A pid of 0 would make the kill() below address the test's own process group, which exists,
    // and the wait could not succeed.
    ASSERT_GT(pid, 0);
    chat->close();
    // Gone at once: the close event takes the view out of the window, while freeing it is left to
    // the event loop.
    EXPECT_EQ(pageOf(c, 0), nullptr);
    // Signal 0 sends nothing and only asks whether the process exists. The wait also runs the
    // event loop, which the view's deferred deletion needs before the process can end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, 20000))
        << "the page's process " << pid << " outlived its window";
    ASSERT_TRUE(openedChat(c, pages));
    EXPECT_EQ(c.web().window(0), chat);
    EXPECT_TRUE(chat->isVisible());
    // One request per open: the reopened window fetched the page anew instead of showing a kept
    // one.
    EXPECT_EQ(pages.hits("/chat"), 2);
    // A closed view left behind in the window would be found here as a second one.
    EXPECT_EQ(chat->findChildren<QWebEngineView*>().size(), 1);
}

TEST(WebWindows, TheTestHookClosesEveryWebWindow) {
    Pages pages;
    SessionScope s(shownOptions());
    ZTController& c = s.controller();
    ASSERT_TRUE(openedChat(c, pages));
    c.openWeb(1, pages.url("/profile"), "Мои данные");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(c, 1, "/profile"); }, 20000));
    zt_ui_test_close_web();
    QCoreApplication::processEvents();
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        // Both windows are still in the map after closing, hidden and without a view, so window()
        // is not null here.
        EXPECT_FALSE(c.web().window(page)->isVisible());
        EXPECT_EQ(pageOf(c, page), nullptr);
    }
}

// The web module that does not load costs the web windows, not the agent:
// the pages open in the browser and the log says why.
TEST(WebWindows, AModuleThatDoesNotLoadLeavesThePagesToTheBrowser) {
    QTemporaryDir dir;
    QFile broken(dir.filePath("libtolvane-web.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    const struct {
        const char* name;
        // The first path lies in a folder that is not there, the second is a file that is no
        // library. Both are refused by dlopen.
        QString path;
    } cases[] = {{"missing", dir.filePath("gone/libtolvane-web.so")}, {"broken", broken.fileName()}};
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        // The outcome of loading is remembered per path, so a new path is what makes the second
        // case try again.
        setWebModulePath(one.path.toStdString());
        Pages pages;
        UrlCatcher catcher;
        resetCalls();
        std::unique_ptr<WebWindows> web = makeWebWindows(false);
        EXPECT_TRUE(logLines().empty()) << "looked at the engine before a page opened";
        // The first open makes the choice: the module fails to load, and the page goes on to the
        // browser windows, which have no widget to return.
        web->open(1, QUrl(pages.url("/profile")), "Мои данные", false);
        EXPECT_EQ(web->window(1), nullptr);
        EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(pages.url("/profile"))});
        ASSERT_EQ(logLines().size(), 1u);
        EXPECT_TRUE(logLines()[0].starts_with("веб-окна открываются в браузере: ")) << logLines()[0];
        // The module's path in the line shows that the engine's own checks had passed and that
        // loading the module was what failed.
        EXPECT_NE(logLines()[0].find(one.path.toStdString()), std::string::npos) << logLines()[0];
    }
    // The path is shared by the whole process; later tests need the build's module back.
    setWebModulePath(TOLVANE_WEB_MODULE);
}

TEST(WebWindows, OffscreenLoadsThePageButBringsNothingForward) {
    Pages pages;
    SessionScope s;
    s.controller().openWeb(0, pages.url("/chat"), "Чат с Tolvane");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(s.controller(), 0, "Чат"); }, 20000));
    // Off-screen the engine's show() returns right after starting the load, before anything that
    // would bring the window up.
    EXPECT_FALSE(s.controller().web().window(0)->isVisible());
    EXPECT_EQ(s.controller().web().shown()[0].title, "Чат с Tolvane");
}

TEST(WebWindows, ClickedLinksAndNewWindowsGoToTheDesktop) {
    struct Case {
        const char* name;
        QString script;
        QString link;    // the link the seller clicks, when no script runs
        QString opened;  // empty: nothing is opened
        std::string logged;
    };
    Pages pages;
    // A clicked http link goes to the desktop even on the chat's own host; only a script's load
    // stays in the window, as ScriptLoadsStayInPlace checks.
    const Case cases[] = {
        {"link", "", "out", pages.url("/away"), ""},
        {"mail link", "", "mail", "mailto:help@tolvane.ru", ""},
        {"link with a target", "", "blank", pages.url("/popup"), ""},
        {"window.open", "window.open('" + pages.url("/popup") + "')", "", pages.url("/popup"), ""},
        {"other scheme", "", "tg", "", "ссылка не открыта: tg://resolve?domain=tolvane"},
        // The engine itself keeps a web page from a file: link.
        {"file link", "", "file", "", ""},
    };
    SessionScope s(shownOptions());
    ZTController& c = s.controller();
    ASSERT_TRUE(openedChat(c, pages));
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // A new catcher and an emptied log for each case, so the counts below belong to this case
        // alone.
        UrlCatcher catcher;
        resetCalls();
        if (one.link.isEmpty())
            run(c, 0, one.script);
        else
            ASSERT_TRUE(clickLink(c, 0, one.link));
        if (!one.logged.empty()) {
            // The click travels through the page's process, so the refusal is logged some time
            // after clickLink() returns.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !logLines().empty(); }, 10000));
            EXPECT_EQ(logLines(), std::vector<std::string>{one.logged});
        }
        if (one.opened.isEmpty()) {
            // Anything the click opened would come before the next link's.
            ASSERT_TRUE(clickLink(c, 0, "out"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.urls.isEmpty(); }, 10000));
            // An exact match: had the refused link opened anything, it would stand in the list
            // before /away.
            EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(pages.url("/away"))});
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.urls.size() == 1; }, 10000));
            EXPECT_EQ(catcher.urls[0], QUrl(one.opened));
        }
        // Whatever was opened outside, the chat must not have moved away from its own page.
        EXPECT_EQ(pageOf(c, 0)->url(), QUrl(pages.url("/chat")));
        EXPECT_EQ(catcher.urls.size(), 1);
    }
    // The catcher takes the addresses instead of a real browser, so any request for these paths
    // would have come from the web view itself. The single /chat shows that the page was not
    // reloaded either.
    EXPECT_EQ(pages.hits("/away"), 0);
    EXPECT_EQ(pages.hits("/popup"), 0);
    EXPECT_EQ(pages.hits("/chat"), 1);
    EXPECT_EQ(c.web().window(1), nullptr);
}

TEST(WebWindows, ScriptLoadsStayInPlace) {
    Pages pages;
    UrlCatcher catcher;
    SessionScope s(shownOptions());
    ZTController& c = s.controller();
    ASSERT_TRUE(openedChat(c, pages));
    // A load started by a script is not a clicked link, so it replaces the page inside the window.
    run(c, 0, "location.replace('/other')");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(c, 0, "/other"); }, 20000));
    EXPECT_TRUE(catcher.urls.isEmpty());
}

TEST(WebWindows, ScriptDialogs) {
    struct Case {
        const char* name;
        QString script;
        QString button;  // empty: no box at all
        QString title;
        QStringList buttons;
    };
    // Each script blocks while its box is open and sets the title afterwards, so the title carries
    // the answer: "true" or "false" from confirm. prompt gets no box and gives null at once, even
    // with "Анна" offered as the default.
    const Case cases[] = {
        {"alert", "alert('Связь восстановлена'); document.title = 'закрыто'", "OK", "закрыто", {"OK"}},
        {"confirm, OK",
         "document.title = String(confirm('Связь восстановлена'))",
         "OK",
         "true",
         {"OK", "Отмена"}},
        {"confirm, Отмена",
         "document.title = String(confirm('Связь восстановлена'))",
         "Отмена",
         "false",
         {"OK", "Отмена"}},
        {"prompt", "document.title = String(prompt('Имя?', 'Анна'))", "", "null", {}},
    };
    Pages pages;
    SessionScope s(shownOptions());
    ZTController& c = s.controller();
    ASSERT_TRUE(openedChat(c, pages));
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // Watching starts before the script runs, since the box would otherwise stay open with
        // nobody to answer it.
        BoxAnswer answer(one.button);
        run(c, 0, one.script);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(c, 0, one.title); }, 10000));
        EXPECT_EQ(answer.buttons, one.buttons);
        if (!one.button.isEmpty()) {
            EXPECT_EQ(answer.text, "Связь восстановлена");
        }
        // Puts the title back so that the next case cannot be satisfied by this one's result.
        run(c, 0, "document.title = 'Чат'");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(c, 0, "Чат"); }, 10000));
    }
}

TEST(WebWindows, CaptureFromAPlainPageIsDeniedUnasked) {
    struct Case {
        const char* constraints;
    };
    const Case cases[] = {{"{video: true}"}, {"{audio: true}"}, {"{audio: true, video: true}"}};
    Pages pages;
    SessionScope s(shownOptions());
    ZTController& c = s.controller();
    ASSERT_TRUE(openedChat(c, pages));
    for (const Case& one : cases) {
        SCOPED_TRACE(one.constraints);
        // Sound and picture asked for together come as one request, so the count is 1 in each
        // case.
        QSignalSpy asked(pageOf(c, 0), &QWebEnginePage::featurePermissionRequested);
        run(c, 0,
            QString("navigator.mediaDevices.getUserMedia(%1).then(() => document.title = 'granted', "
                    "e => document.title = 'denied ' + e.name)")
                .arg(one.constraints));
        // Waits for any change rather than for the denial, so a wrongly granted capture fails the
        // comparison with its title shown, not with a timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded(c, 0, "Чат"); }, 10000));
        EXPECT_EQ(pageOf(c, 0)->title(), "denied NotAllowedError");
        EXPECT_EQ(asked.count(), 1);
        // No question box is open: the refusal came without asking the seller.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        run(c, 0, "document.title = 'Чат'");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(c, 0, "Чат"); }, 10000));
    }
}

TEST(WebWindows, TheServicePageOverHttpsRecordsSoundAloneUnasked) {
    struct Case {
        const char* constraints;
        const char* result;
    };
    // A request for both is refused as a whole; it is not cut down to the sound that would be
    // granted alone.
    const Case cases[] = {
        {"{audio: true}", "granted"},
        {"{video: true}", "denied NotAllowedError"},
        {"{audio: true, video: true}", "denied NotAllowedError"},
    };
    HttpsPage service("<!doctype html><html><head><title>Чат</title></head><body></body></html>");
    ASSERT_NE(service.port(), 0);
    SessionScope s(shownOptions());
    ZTController& c = s.controller();
    // The address uses the same host name that the engine's windows hand to their page object.
    // openWeb() has made the page by the time it returns, so the certificate handler below is
    // connected before the event loop can report an error.
    c.openWeb(0, QString("https://%1:%2/chat").arg(TOLVANE_SERVICE_HOST).arg(service.port()),
              "Чат с Tolvane");
    // The test's own certificate; the agent itself trusts only real ones.
    QObject::connect(pageOf(c, 0), &QWebEnginePage::certificateError,
                     [](QWebEngineCertificateError error) { error.acceptCertificate(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(c, 0, "Чат"); }, 20000));
    for (const Case& one : cases) {
        SCOPED_TRACE(one.constraints);
        run(c, 0,
            QString("navigator.mediaDevices.getUserMedia(%1).then(() => document.title = 'granted', "
                    "e => document.title = 'denied ' + e.name)")
                .arg(one.constraints));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded(c, 0, "Чат"); }, 10000));
        EXPECT_EQ(pageOf(c, 0)->title(), one.result);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        run(c, 0, "document.title = 'Чат'");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(c, 0, "Чат"); }, 10000));
    }
}

TEST(WebWindows, AnAnswerWhileTheChatIsActivePostsNoNotification) {
    // The bus and its server are declared before the session, so they outlive the controller that
    // talks to them.
    PrivateBus bus;
    NotifyServer server(bus.address());
    Pages pages;
    ControllerOptions options = shownOptions();
    options.bundled = true;
    options.busAddress = bus.address();
    SessionScope s(options);
    ZTController& c = s.controller();
    c.openWeb(0, pages.url("/chat"), "Чат с Tolvane");
    // chatActive() needs the window visible and active and the application active, which takes the
    // window system a moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.web().chatActive(); }, 10000));
    c.chatArrived(1);
    // The active chat suppresses only the notification; the unread count and the badge still go
    // up.
    EXPECT_EQ(c.unread(), 1);
    EXPECT_EQ(c.badge(), "1");
    // hide() sends no close event, so the page stays loaded and just the chat's active state ends.
    c.web().window(0)->hide();
    QSignalSpy posted(&c.notifier(), &Notifier::posted);
    c.chatArrived(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.count() == 1; }, 5000));
    // The server has counted since before the first answer, so a single call also proves that
    // chatArrived(1) posted nothing.
    ASSERT_EQ(server.calls().size(), 1u);
    EXPECT_EQ(server.calls()[0].body, "Новый ответ в чате.");
}

// However the page's process ends, the agent runs on: the page opens in the
// browser instead, and the log says what happened.
TEST(WebWindows, APageWhoseProcessDiesOpensInTheBrowser) {
    Pages pages;
    SessionScope s(shownOptions());
    ZTController& c = s.controller();
    ASSERT_TRUE(openedChat(c, pages));
    const std::string loadedLine = "веб-окно «Чат с Tolvane»: страница загружена";
    // The title can change before the engine reports the load as finished, so the log line gets a
    // wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::ranges::count(logLines(), loadedLine) == 1; }, 10000))
        << testing::PrintToString(logLines());
    UrlCatcher catcher;
    // Clears the load line just waited for; otherwise the log would hold two lines at the end.
    resetCalls();
    const qint64 pid = pageOf(c, 0)->renderProcessPid();
    // Keeps the kill below from ever being sent to pid 0, which would take down the test's own
    // process group.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.urls.size() == 1; }, 20000));
    // The address comes from the record open() made, so the browser gets the page that was last
    // opened in this window.
    EXPECT_EQ(catcher.urls[0], QUrl(pages.url("/chat")));
    EXPECT_FALSE(c.web().window(0)->isVisible());
    ASSERT_EQ(logLines().size(), 1u);
    // Only the beginning is compared, as the exit code that follows is left open.
    EXPECT_TRUE(logLines()[0].starts_with("веб-окно «Чат с Tolvane»: процесс страницы завершился (код "))
        << logLines()[0];
}

// As root Chromium's sandbox will not start; the pages then open in the
// browser, unless the person turned the sandbox off.
TEST(WebWindows, AsRootThePagesOpenInTheBrowserUnlessTheSandboxIsOff) {
    // Keeps an unset variable apart from an empty one: unset gives a null array, and the end of
    // the test restores each as it was.
    const QByteArray before = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Run as an ordinary user, both rounds expect the engine; as root, only the round with the
    // sandbox off does.
    const bool root = ::geteuid() == 0;
    for (bool sandboxOff : {false, true}) {
        SCOPED_TRACE(sandboxOff ? "sandbox off" : "sandbox on");
        if (sandboxOff)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        else
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        Pages pages;
        UrlCatcher catcher;
        resetCalls();
        // The choice is made once per object, at its first open, so each round needs a new one to
        // see the changed variable.
        std::unique_ptr<WebWindows> web = makeWebWindows(false);
        web->open(1, QUrl(pages.url("/profile")), "Мои данные", false);
        const bool browser = root && !sandboxOff;
        EXPECT_EQ(web->window(1) == nullptr, browser);
        EXPECT_EQ(catcher.urls, browser ? QList<QUrl>{QUrl(pages.url("/profile"))} : QList<QUrl>{});
        const std::string said =
            "веб-окна открываются в браузере: Tolvane запущен от root, веб-движок так не работает";
        // Checked before the event loop runs again, so with the engine the log is still empty: the
        // line about the finished load can only come later.
        EXPECT_EQ(logLines(), browser ? std::vector<std::string>{said} : std::vector<std::string>{});
    }
    if (before.isNull())
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    else
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", before);
}

}  // namespace ztqt::test
