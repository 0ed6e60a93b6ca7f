/*
 * Calls the bridge functions from a second thread and from the main one, and checks where and in
 * what order their work runs. Work for the window is queued to the main thread, so the tests must
 * run its event loop before they look at results. Opening an address differs: a task waits there
 * for the main thread's answer, and the end of the session has to release it.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include "native/bridge.h"
#include "native/qt/hop.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// QDesktopServices calls its handler by slot name, hence the Q_OBJECT class and the moc include at
// the end.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    std::atomic<int> opened{0};
    std::atomic<bool> onMain{false};

public slots:
    void open(const QUrl&) {
        onMain = onMainThread();
        ++opened;
    }
};

TEST(Bridge, UiCallsFromATaskRunOnTheMainThreadInCallOrder) {
    SessionScope s;
    std::vector<std::pair<QString, bool>> seen;
    // Reads the message label at the moment the window reports itself opened, which shows whether
    // the document sent just before had been applied.
    setOnCall([&](const Call& call) {
        if (call.name == "goWindowOpened")
            seen.push_back({ztqt::controller()->ui().msg->text(), call.onMainThread});
    });
    constexpr int kRounds = 30;
    std::thread task([] {
        for (int k = 1; k <= kRounds; ++k) {
            std::string doc = R"({"paired": true, "msg": ")" + std::to_string(k) + R"("})";
            zt_ui_state(doc.c_str());
            // Text that does not parse and JSON that is no object must both leave round k's
            // message standing.
            zt_ui_state("not json");
            zt_ui_state("[1, 2]");
            zt_ui_show();
        }
    });
    // The main thread runs no events during this join, so it ends only because the calls return
    // without waiting for their work.
    task.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == kRounds; }, 5000));
    for (int k = 1; k <= kRounds; ++k) {
        EXPECT_EQ(seen[size_t(k - 1)].first, QString::number(k));
        EXPECT_TRUE(seen[size_t(k - 1)].second);
    }
}

TEST(Bridge, UiCallsWithoutASessionAreDropped) {
    resetCalls();
    zt_ui_state(R"({"paired": true})");
    zt_ui_show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls().empty());
}

TEST(Bridge, OpenUrlRefusesTextsThatAreNoUrl) {
    SessionScope s;
    EXPECT_EQ(zt_open_url("no url at all"), 0);
    EXPECT_EQ(zt_open_url(""), 0);
    EXPECT_EQ(zt_open_url(nullptr), 0);
}

TEST(Bridge, OpenUrlOffscreenReportsSuccessWithoutOpening) {
    SessionScope s;
    EXPECT_EQ(zt_open_url("https://t.me/tolvane_support"), 1);
}

// The main thread would have to do the work it waits for, so the call must answer 0 instead of
// waiting.
TEST(Bridge, OpenUrlOnTheMainThreadReturnsInsteadOfWaitingForever) {
    ControllerOptions options;
    SessionScope s(options);
    EXPECT_EQ(zt_open_url("https://t.me/tolvane_support"), 0);
}

TEST(Bridge, OpenUrlFromATaskWaitsForTheMainThreadsAnswer) {
    ControllerOptions options;
    SessionScope s(options);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("zttest", &catcher, "open");
    // -1 means no answer yet; the call itself gives 0 or 1.
    std::atomic<int> result{-1};
    std::thread task([&] { result = zt_open_url("zttest://chat"); });
    // Events must run before the join: joining first would block the very thread the task is
    // waiting for.
    bool done = QTest::qWaitFor([&] { return result >= 0; }, 5000);
    task.join();
    QDesktopServices::unsetUrlHandler("zttest");
    ASSERT_TRUE(done);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(catcher.opened, 1);
    EXPECT_TRUE(catcher.onMain);
}

TEST(Bridge, OpenUrlWithoutASessionReturnsAtOnce) {
    std::atomic<int> result{-1};
    std::thread task([&] { result = zt_open_url("https://t.me/tolvane_support"); });
    task.join();
    EXPECT_EQ(result, 0);
}

TEST(Bridge, AnEndingSessionReleasesAWaitingTask) {
    ControllerOptions options;
    // On the heap, so the session can be ended while the task is still inside its call.
    auto* s = new SessionScope(options);
    std::atomic<int> result{-1};
    std::atomic<bool> started{false};
    std::thread task([&] {
        started = true;
        result = zt_open_url("https://t.me/tolvane_support");
    });
    while (!started) std::this_thread::yield();
    // The task may or may not have queued its work yet; either way it must end.
    delete s;
    task.join();
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace ztqt::test

#include "bridge_thread_test.moc"
