// Notifications against a notification service on a private bus.
#include <cstdlib>

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include "native/bridge.h"
#include "native/qt/notifier.h"
#include "native/qt/notify_server.h"
#include "native/qt/private_bus.h"
#include "native/qt/test_session.h"
#include "native/qt/url_catcher.h"

namespace ztqt::test {

namespace {

// One message as the tray would have shown it, kept for the test to read.
struct TrayShown {
    QString title, body;
};

// A shown, installed agent on the given bus; the tray is a recording seam.
ControllerOptions onBus(const QString& address, std::vector<TrayShown>* tray, bool trayThere = true) {
    // On-screen and bundled together are what lets notifications out; a test below turns each off
    // in turn.
    ControllerOptions options = offscreenOptions();
    options.offscreen = false;
    options.bundled = true;
    options.busAddress = address;
    // The recorder keeps a pointer to the caller's vector, so the vector must outlive the session;
    // the tests declare it first. With trayThere false it records nothing and answers false, as on
    // a desktop without a tray.
    options.trayMessage = [tray, trayThere](const QString& title, const QString& body) {
        if (trayThere) tray->push_back({title, body});
        return trayThere;
    };
    return options;
}

}  // namespace

TEST(Notifications, ChatReplacesTheOneShownEachNoticeIsNew) {
    PrivateBus bus;
    NotifyServer server(bus.address());
    ASSERT_TRUE(server.registered());
    std::vector<TrayShown> tray;
    SessionScope s(onBus(bus.address(), &tray));
    QSignalSpy posted(&s.controller().notifier(), &Notifier::posted);
    s.controller().chatArrived(1);
    // The second answer comes before the first one's id: it still replaces it.
    s.controller().chatArrived(2);
    s.controller().noticeTitle("Перерыв", "Сервис встанет в 22:00.", "");
    s.controller().noticeTitle("Перерыв", "Сервис встанет в 22:00.", "");
    // Two chat answers and two notices make four ids. The second answer is sent only once the
    // first one's id is back, so reaching four also shows that the held answer was not lost.
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.count() == 4; }, 5000));
    std::vector<NotifyCall> calls = server.calls();
    ASSERT_EQ(calls.size(), 4u);
    std::vector<NotifyCall> chats, notices;
    // Sorted by summary, because arrival order is mixed: the notices go out at once, while the
    // second chat answer waits for an id and comes after them.
    for (const NotifyCall& call : calls) (call.summary == "Tolvane" ? chats : notices).push_back(call);
    ASSERT_EQ(chats.size(), 2u);
    EXPECT_EQ(chats[0].replaces, 0u);
    // The chat answer that waited carries the id the server gave to the first, so the server swaps
    // the text instead of stacking a second notification.
    EXPECT_EQ(chats[1].replaces, chats[0].id);
    EXPECT_EQ(chats[0].body, "Новый ответ в чате.");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].replaces, 0u);
    EXPECT_EQ(notices[1].replaces, 0u);
    EXPECT_NE(notices[0].id, notices[1].id);
    for (const NotifyCall& call : calls) {
        EXPECT_EQ(call.app, "Tolvane");
        EXPECT_TRUE(call.actions.contains("default"));
    }
    EXPECT_TRUE(tray.empty());
}

TEST(Notifications, BodyIsPlainTextWhereTheServerReadsMarkup) {
    struct Case {
        QStringList capabilities;
        QString body;
    };
    const QString text = "Скидка <b>50%</b> & > всё";
    // The server's capabilities decide: with "body-markup" the special characters are escaped,
    // without it the same text passes unchanged. The ampersand has to be replaced first, or "<"
    // would end up as "&amp;lt;".
    const Case cases[] = {
        {{"actions", "body", "body-markup"}, "Скидка &lt;b&gt;50%&lt;/b&gt; &amp; &gt; всё"},
        {{"actions", "body"}, text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capabilities.join(',').toStdString());
        PrivateBus bus;
        // The server must be up before the session notifies, since its capabilities are asked
        // once, at the first lookup, and kept.
        NotifyServer server(bus.address(), c.capabilities);
        std::vector<TrayShown> tray;
        SessionScope s(onBus(bus.address(), &tray));
        QSignalSpy posted(&s.controller().notifier(), &Notifier::posted);
        s.controller().noticeTitle("A <i>&</i>", text, "");
        ASSERT_TRUE(QTest::qWaitFor([&] { return posted.count() == 1; }, 5000));
        ASSERT_EQ(server.calls().size(), 1u);
        // Only the body is read as markup, so the title goes out as written even to this server.
        EXPECT_EQ(server.calls()[0].summary, "A <i>&</i>");
        EXPECT_EQ(server.calls()[0].body, c.body);
    }
}

TEST(Notifications, ClickRunsTheRuleOfItsKind) {
    struct Case {
        const char* name;
        bool chat;
        QString link;
        const char* call;
        QList<QUrl> opened;
    };
    // A null call means that no bridge call is expected, as when the web link opens. The file link
    // is not opened; it ends like a notice without a link, with the window.
    const Case cases[] = {
        {"chat", true, "", "goOpenChat", {}},
        {"notice with a link",
         false,
         "https://tolvane.ru/news/1",
         nullptr,
         {QUrl("https://tolvane.ru/news/1")}},
        {"notice without a link", false, "", "goWindowOpened", {}},
        {"notice with a file link", false, "file:///etc/passwd", "goWindowOpened", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        NotifyServer server(bus.address());
        UrlCatcher catcher;
        std::vector<TrayShown> tray;
        SessionScope s(onBus(bus.address(), &tray));
        QSignalSpy posted(&s.controller().notifier(), &Notifier::posted);
        if (c.chat)
            s.controller().chatArrived(1);
        else
            s.controller().noticeTitle("Новость", "Текст", c.link);
        ASSERT_TRUE(QTest::qWaitFor([&] { return posted.count() == 1; }, 5000));
        QSignalSpy clicked(&s.controller().notifier(), &Notifier::clicked);
        // The id comes from the posted signal, which is sent after the kind and link are stored
        // under it. A click with an unknown id is ignored and would let the wait below run out.
        server.click(posted.at(0).at(0).toUInt());
        ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 5000));
        EXPECT_EQ(catcher.urls, c.opened);
        // The null case becomes an empty string, since a std::string cannot be made from a null
        // pointer; it then matches neither name and both counts must be 0.
        const std::string call = c.call ? c.call : "";
        EXPECT_EQ(callsNamed("goOpenChat").size(), call == "goOpenChat" ? 1u : 0u);
        EXPECT_EQ(callsNamed("goWindowOpened").size(), call == "goWindowOpened" ? 1u : 0u);
    }
}

TEST(Notifications, OffscreenOrOutsideTheBundleKeepsTheLastNoticeOnly) {
    struct Case {
        const char* name;
        bool offscreen, bundled;
    };
    // Each case breaks one of the two conditions and keeps the other, so neither can hide behind
    // its partner.
    const Case cases[] = {{"off-screen", true, true}, {"not from Tolvane.app", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        NotifyServer server(bus.address());
        std::vector<TrayShown> tray;
        ControllerOptions options = onBus(bus.address(), &tray);
        options.offscreen = c.offscreen;
        options.bundled = c.bundled;
        SessionScope s(options);
        s.controller().chatArrived(1);
        s.controller().noticeTitle("Новость", "Текст", "https://tolvane.ru/n");
        // The notice is still remembered as title, text and link, even though nothing is sent.
        EXPECT_EQ(s.controller().lastNotice(), "Новость — Текст (https://tolvane.ru/n)");
        // Whatever the agent sent went out before this probe, on the same bus.
        Notifier probe(bus.address(), {});
        QSignalSpy posted(&probe, &Notifier::posted);
        // The probe has no tray to fall back on, so its posted signal can come only from the
        // server. One call in all then means that the agent sent none.
        probe.notice("проба", "", "");
        ASSERT_TRUE(QTest::qWaitFor([&] { return posted.count() == 1; }, 5000));
        ASSERT_EQ(server.calls().size(), 1u);
        EXPECT_EQ(server.calls()[0].summary, "проба");
        EXPECT_TRUE(tray.empty());
    }
}

TEST(Notifications, WithoutAServiceTheTrayShowsThemAndItsClickRunsTheRule) {
    PrivateBus bus(PrivateBus::Kind::NoServiceFolders);
    // An empty address would make the notifier use the session bus, where a real notification
    // service could answer and spoil the test.
    ASSERT_FALSE(bus.address().isEmpty());
    UrlCatcher catcher;
    std::vector<TrayShown> tray;
    SessionScope s(onBus(bus.address(), &tray));
    s.controller().noticeTitle("Новость", "Текст <b>", "https://tolvane.ru/n");
    // No waiting is needed: without a service the message is passed to the tray within the same
    // call.
    ASSERT_EQ(tray.size(), 1u);
    EXPECT_EQ(tray[0].title, "Новость");
    // The tags stay as they are, because escaping belongs to the bus path alone.
    EXPECT_EQ(tray[0].body, "Текст <b>");
    emit s.controller().tray()->messageClicked();
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl("https://tolvane.ru/n")});
    s.controller().chatArrived(1);
    ASSERT_EQ(tray.size(), 2u);
    EXPECT_EQ(tray[1].title, "Tolvane");
    EXPECT_EQ(tray[1].body, "Новый ответ в чате.");
    // The same signal now leads to the chat: only the last message's kind is kept, and the chat
    // answer has replaced the notice.
    emit s.controller().tray()->messageClicked();
    EXPECT_EQ(callsNamed("goOpenChat").size(), 1u);
}

TEST(Notifications, TheServiceIsLookedForOncePerRunWhenTheChatFirstOpens) {
    // Set only around openWeb(), so that the chat's address ends up in the catcher, and removed at
    // once to keep later tests in this process unaffected.
    setenv("ZENTREL_NO_WEBENGINE", "1", 1);
    PrivateBus bus(PrivateBus::Kind::NoServiceFolders);
    UrlCatcher catcher;
    std::vector<TrayShown> tray;
    SessionScope s(onBus(bus.address(), &tray));
    s.controller().openWeb(0, "https://tolvane.ru/chat", "Чат с Tolvane");
    unsetenv("ZENTREL_NO_WEBENGINE");
    // A service that comes later is not asked in this run.
    NotifyServer server(bus.address());
    ASSERT_TRUE(server.registered());
    // The lookup made when the chat opened found no service, and that answer is kept. The notice
    // therefore goes to the tray, although the server is registered by now.
    s.controller().noticeTitle("Новость", "Текст", "");
    ASSERT_EQ(tray.size(), 1u);
    EXPECT_EQ(tray[0].title, "Новость");
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl("https://tolvane.ru/chat")});
}

TEST(Notifications, WithoutServiceOrTrayTheNoticeIsLoggedAndDropped) {
    PrivateBus bus(PrivateBus::Kind::NoServiceFolders);
    std::vector<TrayShown> tray;
    // The tray callback answers false, which leaves the log as the last resort.
    SessionScope s(onBus(bus.address(), &tray, false));
    s.controller().noticeTitle("Новость", "Текст", "");
    std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    // The log line carries the title but not the body.
    EXPECT_EQ(lines[0], "уведомление не показано, его некуда вывести: Новость");
}

TEST(Notifications, ThroughTheBridgeTheTextsAreCopied) {
    PrivateBus bus;
    NotifyServer server(bus.address());
    std::vector<TrayShown> tray;
    SessionScope s(onBus(bus.address(), &tray));
    QSignalSpy posted(&s.controller().notifier(), &Notifier::posted);
    {
        std::string title = "Новость", body = "Текст", link = "";
        zt_notice(title.c_str(), body.c_str(), link.c_str());
        // Overwritten at the same length, so the old buffers hold only "x" before they are freed
        // at the end of the block. A bridge that kept the pointers could not deliver the original
        // texts below.
        title.assign(title.size(), 'x');
        body.assign(body.size(), 'x');
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.count() == 1; }, 5000));
    EXPECT_EQ(server.calls()[0].summary, "Новость");
    EXPECT_EQ(server.calls()[0].body, "Текст");
}

}  // namespace ztqt::test
