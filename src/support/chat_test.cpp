/*
 * Exercises the chat client and its polling loop over HTTP against the fixture's servers, whose
 * answers can be replaced per path or made to fail. The first tests call the client directly and
 * count passes to tell a cached pass from a fresh one. The loop tests run chatLoop on another
 * thread and move the fixture's clock by hand, so checks fall at known moments and no real minutes
 * go by. Results of the loop's callbacks are read under the fixture's mutex.
 */
#include "support/chat.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include "base/format.h"
#include "base/time.h"
#include "support/support_fixture.h"
#include "testkit/http_server.h"
#include "testkit/log_capture.h"
#include "testkit/text.h"

namespace support {
namespace {

using namespace std::chrono_literals;
using testing::SupportFixture;

// Adds canned JSON answers for the two paths the tests replace most often: the chat's state and
// the agent server's pass.
class Chat : public SupportFixture {
protected:
    // The chat server's "state" answer from now on.
    void stateAnswer(int unread, int64_t last) {
        // Captured by value, because the handler runs after this helper has returned.
        answerFor("/chat/api/state", [unread, last](const httplib::Request&, httplib::Response& res) {
            res.set_content(base::format(R"({"ok":true,"unread":%d,"last":%d})", unread, last),
                            "application/json");
        });
    }
    void passAnswer(const std::string& body) {
        answerFor("/agent/chat", [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
    }
};

// Two unforced calls follow a reset: one pass given means the second call reused the first's, two
// mean it was too close to its end.
TEST_F(Chat, APassIsReusedUntilAnHourBeforeItExpires) {
    struct Case {
        std::chrono::seconds life;
        int passes;
    };
    // The edge is strict: a life of exactly one hour is not reused, one second more is.
    const Case cases[] = {{59min, 2}, {2h, 1}, {1h + 1s, 1}, {1h, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.life.count());
        // Without the reset a long-lived pass from the previous case would serve the first call
        // and spoil the count.
        resetChat();
        side.setPassLife(c.life);
        const int before = side.passesGiven();
        auto first = chatPassFor(cfg, false);
        ASSERT_TRUE(first) << first.error().text();
        auto second = chatPassFor(cfg, false);
        ASSERT_TRUE(second);
        EXPECT_EQ(side.passesGiven() - before, c.passes);
    }
    side.setPassLife(2h);
    ASSERT_TRUE(chatPassFor(cfg, true));
    // The cases took 2 + 1 + 1 + 2 = 6 passes and the forced call makes the seventh, although a
    // pass with two hours left was asked for.
    EXPECT_EQ(side.passesGiven(), 7) << "forced: always a fresh pass";
}

TEST_F(Chat, NameStateFollowsThePass) {
    EXPECT_EQ(nameState(), 0);
    side.setNameKnown(false);
    // Forced, since the name state changes only when a pass is fetched; a cached pass would keep
    // the old value.
    ASSERT_TRUE(chatPassFor(cfg, true));
    EXPECT_EQ(nameState(), 2);
    EXPECT_EQ(chatView(true, true), base::Json::parse(R"({"on":true,"line":"Имя не указано","unread":0})"));
    side.setNameKnown(true);
    ASSERT_TRUE(chatPassFor(cfg, true));
    EXPECT_EQ(nameState(), 1);
    EXPECT_EQ(chatView(true, true)["line"], "");
    // "on" needs both pairing and the feature, so either one missing turns it off.
    EXPECT_EQ(chatView(false, true)["on"], false);
    EXPECT_EQ(chatView(true, false)["on"], false);
}

TEST_F(Chat, CheckAnnouncesOnlyUnreadAnswersNewerThanTheLastAnnounced) {
    struct Case {
        int unread;
        int64_t last, announced;
        bool fresh;
        int64_t announcedAfter;
    };
    // In order: the same answer again, a newer one, a newer one already read (unread 0), and an
    // unread one older than the last announced. Only the second moves the mark, from 17 to 18.
    const Case cases[] = {
        {2, 17, 17, false, 17},
        {2, 18, 17, true, 18},
        {0, 30, 18, false, 18},
        {1, 16, 18, false, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        stateAnswer(c.unread, c.last);
        // Puts the file in step with the variable. chatCheck writes it only for fresh news, so the
        // file must end up equal to announced in both outcomes.
        saveChatSeen(c.announced);
        int64_t announced = c.announced;
        auto news = chatCheck(cfg, announced);
        ASSERT_TRUE(news) << news.error().text();
        EXPECT_EQ(news->unread, c.unread);
        EXPECT_EQ(unreadCount(), c.unread);
        EXPECT_EQ(news->fresh, c.fresh);
        EXPECT_EQ(announced, c.announcedAfter);
        EXPECT_EQ(loadChatSeen(), c.announcedAfter);
    }
    // The last case left one unread answer too, but this one is newer than the mark, and the
    // window's line follows the unread count.
    stateAnswer(1, 40);
    int64_t announced = 0;
    ASSERT_TRUE(chatCheck(cfg, announced));
    EXPECT_EQ(chatView(true, true)["line"], "Новый ответ в чате");
}

// Two checks have to cost two passes: the refusal drops the first, so the second check cannot find
// it in the cache.
TEST_F(Chat, ARefusedPassIsDroppedAndTheNextCheckAsksForANewOne) {
    answerFor("/chat/api/state", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"ok":false})", "application/json");
    });
    int64_t announced = 0;
    auto news = chatCheck(cfg, announced);
    ASSERT_FALSE(news);
    EXPECT_EQ(news.error().text(), "чат не принял пропуск");
    // An empty handler lifts the replacement, and the fixture's own chat answers again.
    answerFor("/chat/api/state", {});
    side.answer("Здравствуйте");
    news = chatCheck(cfg, announced);
    ASSERT_TRUE(news) << news.error().text();
    EXPECT_EQ(news->unread, 1);
    EXPECT_EQ(side.passesGiven(), 2);
}

TEST_F(Chat, StateFailures) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* error;  // nullptr: the decoder's own text
    };
    // The refused case carries an unread count of 3 as well, to show that "ok": false outweighs a
    // body that otherwise decodes.
    const Case cases[] = {
        {"server error", 500, "{}", "чат ответил 500"},
        {"not json", 200, "<html>", nullptr},
        {"refused", 200, R"({"ok":false,"unread":3})", "чат не принял пропуск"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerFor("/chat/api/state", [&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        });
        const int before = side.passesGiven();
        int64_t announced = 0;
        auto news = chatCheck(cfg, announced);
        ASSERT_FALSE(news);
        if (c.error) {
            EXPECT_EQ(news.error().text(), c.error);
        }
        // The second check is there for the count: had the first failure left its pass cached,
        // this one would reuse it and only one pass would be given.
        ASSERT_FALSE(chatCheck(cfg, announced));
        EXPECT_EQ(side.passesGiven() - before, 2) << "every failed check drops the pass";
    }
}

TEST_F(Chat, SendTriesOnceMoreWithAFreshPass) {
    // base::Error is false when nothing went wrong, so ASSERT_FALSE means the message was sent.
    ASSERT_FALSE(chatSend(cfg, "Привет"));
    ASSERT_EQ(side.messages().size(), 1u);
    EXPECT_EQ(side.messages()[0].body, "Привет");

    side.setFault("/chat/api/send", {500, ""});
    const int before = side.passesGiven();
    base::Error e = chatSend(cfg, "ещё");
    EXPECT_EQ(e.text(), "чат ответил 500");
    EXPECT_EQ(side.passesGiven() - before, 1) << "the first try used the cached pass, the second a fresh one";
    // One request from the successful send and two from the failed one, which stops after its
    // second try.
    EXPECT_EQ(requestsTo("/chat/api/send"), 3);

    // This fault produces an accepted request with a refusing body: the expected text comes from
    // the branch for status 200 with "ok": false.
    side.setFault("/chat/api/send", {0, "слишком часто"});
    EXPECT_EQ(chatSend(cfg, "ещё").text(), "чат не принял сообщение: слишком часто");
    // Status 200 with an unreadable body must not pass for a sent message; the error then names
    // the status.
    answerFor("/chat/api/send", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("not json", "application/json");
    });
    EXPECT_EQ(chatSend(cfg, "ещё").text(), "чат ответил 200");
}

// Each body breaks one condition of usable(). The call is forced so that it reads the body under
// test and not the cache.
TEST_F(Chat, OnlyWebPassesAreUsable) {
    const std::string base = http.url();
    struct Case {
        std::string name, body;
    };
    const Case cases[] = {
        {"no url", R"({"token":"t","api":")" + base + R"(/chat/api/","expires":9999999999})"},
        {"no token", R"({"url":")" + base + R"(/chat","api":")" + base + R"(/chat/api/"})"},
        {"file api", R"({"url":")" + base + R"(/chat","token":"t","api":"file:///etc/"})"},
        {"file url", R"({"url":"file:///etc/passwd","token":"t","api":")" + base + R"(/chat/api/"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        passAnswer(c.body);
        auto pass = chatPassFor(cfg, true);
        ASSERT_FALSE(pass);
        EXPECT_EQ(pass.error().text(), "сервер не дал ссылку на чат");
    }
}

// The second server would give a perfectly good state answer, so following the redirect would make
// the check succeed. The test wants the 302 reported as an error and no request on the other side.
TEST_F(Chat, TheChatClientFollowsNoRedirect) {
    testkit::HttpServer other;
    int reached = 0;
    other.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++reached;
        res.set_content(R"({"ok":true,"unread":5,"last":5})", "application/json");
    });
    other.start();
    answerFor("/chat/api/state", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", other.url() + "/state");
    });
    int64_t announced = 0;
    auto news = chatCheck(cfg, announced);
    ASSERT_FALSE(news);
    EXPECT_EQ(news.error().text(), "чат ответил 302");
    EXPECT_EQ(reached, 0) << "the pass went to another host";
}

TEST_F(Chat, ProfileLink) {
    auto url = profileURL(cfg);
    ASSERT_TRUE(url) << url.error().text();
    EXPECT_EQ(*url, http.url() + "/profile");
    // An empty link, a missing one and one that is not http or https all end in the same message.
    for (const char* body : {R"({"url":""})", R"({})", R"({"url":"file:///etc/passwd"})"}) {
        SCOPED_TRACE(body);
        answerFor("/agent/profile-link", [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
        auto got = profileURL(cfg);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().text(), "сервер не дал ссылку на «Мои данные»");
    }
    side.setFault("/agent/profile-link", {500, "профиль недоступен"});
    // Lifts the replacement so the request meets the fault; the server's own error text then
    // reaches the caller unchanged.
    answerFor("/agent/profile-link", {});
    EXPECT_EQ(profileURL(cfg).error().text(), "профиль недоступен");
}

TEST_F(Chat, LoopChecksAfter15SecondsThenEveryMinuteAndAnnouncesOnce) {
    side.answer("Здравствуйте!");
    runLoop(chatLoop);
    // Stopping one millisecond short, then taking that millisecond, pins the check to exactly 15 s
    // and later to exactly 60 s after it.
    clock.advance(15s - 1ms);
    EXPECT_EQ(side.stateChecks(), 0);
    clock.advance(1ms);
    EXPECT_EQ(side.stateChecks(), 1);
    clock.advance(60s - 1ms);
    EXPECT_EQ(side.stateChecks(), 1);
    clock.advance(1ms);
    EXPECT_EQ(side.stateChecks(), 2);
    side.answer("Проверьте кабель.");
    clock.advance(60s);
    stopLoop();
    {
        std::lock_guard lock(mu);
        // The checks fall at 15, 75 and 135 s. The middle one finds nothing new, so only the
        // unread counts 1 and 2 are announced.
        EXPECT_EQ(chatNews, (std::vector<int>{1, 2}));
        // One push per check, with news or without.
        EXPECT_EQ(pushes, 3);
        chatNews.clear();
    }
    EXPECT_EQ(loadChatSeen(), 2);
    // Clears the counters and the pass in memory, as a restart would, but not the saved mark. The
    // unread answers are still there, so silence in the second run comes from that file.
    resetChat();
    runLoop(chatLoop);
    clock.advance(15s);
    stopLoop();
    std::lock_guard lock(mu);
    EXPECT_TRUE(chatNews.empty()) << "announced before the restart";
}

TEST_F(Chat, LoopWithoutTheFeatureAsksNothingAndPushesNothing) {
    // The list lacks "chat", so the loop must not even ask for a pass, although an answer is
    // waiting.
    features = {"notices"};
    side.answer("Здравствуйте!");
    runLoop(chatLoop);
    clock.advance(15s);
    clock.advance(60s);
    stopLoop();
    EXPECT_EQ(requestsTo("/agent/chat"), 0);
    EXPECT_EQ(side.stateChecks(), 0);
    std::lock_guard lock(mu);
    EXPECT_EQ(pushes, 0);
}

TEST_F(Chat, LoopLogsARunOfFailuresOnceAndStillPushes) {
    side.setFault("/chat/api/state", {503, ""});
    testkit::LogCapture capture;
    runLoop(chatLoop);
    clock.advance(15s);
    clock.advance(60s);
    side.clearFault("/chat/api/state");
    clock.advance(60s);
    side.setFault("/chat/api/state", {503, ""});
    clock.advance(60s);
    stopLoop();
    const std::string text = capture.text();
    // The failures at 15 and 75 s form one run and give one line. The success at 135 s ends that
    // run, so the failure at 195 s is logged again.
    EXPECT_EQ(testkit::countOf(text, "чат: чат ответил 503"), 2u) << text;
    std::lock_guard lock(mu);
    // Four checks, four pushes: a failed check pushes too.
    EXPECT_EQ(pushes, 4);
}

// Runs the notice loop and a chat loop side by side, lets the chat loop's callback throw, and then
// shows by request counts that one ended and the other went on.
TEST_F(Chat, AFaultEndsTheLoopAlone) {
    side.answer("Здравствуйте!");
    side.addNotice("Первое", "A", "");
    std::atomic<bool> stopChat{false};
    LoopSide chatSide;
    chatSide.featureOn = [](std::string_view) { return true; };
    // Sleeps on the hand-moved clock and returns false once the test wants the loop to end.
    chatSide.sleep = [&](base::Duration d) {
        base::sleepFor(d);
        return !stopChat.load();
    };
    chatSide.chatNew = [](int) { throw std::runtime_error("окно пропало"); };
    chatSide.pushUI = [] {};
    testkit::LogCapture capture;
    runLoop(noticeLoop);
    std::thread chat([&] { chatLoop(cfg, chatSide); });
    // Both loops must be asleep before time moves; otherwise the advance could pass before a loop
    // had started its wait, and the times would shift.
    ASSERT_TRUE(clock.awaitSleepers(2));
    clock.advance(15s);
    // News for a loop that should be gone: a surviving one would check again at 75 s and make the
    // count 2.
    side.answer("Проверьте кабель.");
    clock.advance(5s);
    clock.advance(60s);
    EXPECT_EQ(side.stateChecks(), 1) << "the chat loop ended at its fault";
    EXPECT_EQ(requestsTo("/agent/notices"), 2) << "the notice loop went on: at 20 s and at 80 s";
    // A failed EXPECT does not stop the test, so a chat loop that survived would still be sleeping
    // here. The flag and one more minute let it finish, and join() cannot hang on it.
    stopChat = true;
    clock.advance(60s);
    chat.join();
    stopLoop();
    const std::string text = capture.text();
    EXPECT_EQ(testkit::countOf(text, "чат: окно пропало (печать идёт и без него)"), 1u) << text;
}

}  // namespace
}  // namespace support
