/*
 * Tests the notice helpers with tables of inputs, then the check and the loop against the
 * fixture's server. The Notices tests call noticesCheck directly or start noticeLoop and move a
 * fake clock, then look at the requests, the notices collected in shown, the position file and the
 * log. The loop sleeps 20 seconds first and 60 after each round, so its requests fall at 20, 80,
 * 140 seconds and so on.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "support/notices.h"
#include "support/support_fixture.h"
#include "testkit/log_capture.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace support {
namespace {

using namespace std::chrono_literals;
using testing::SupportFixture;

TEST(NoticeBody, CountsTheOthers) {
    struct Case {
        int count;
        const char* text;
        const char* body;
    };
    const Case cases[] = {
        {1, "A", "A"},
        {3, "A", "A И ещё 2."},
        {3, "", "И ещё 2."},
        {2, "Склад обновлён.", "Склад обновлён. И ещё 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        notice n;
        n.Text = c.text;
        EXPECT_EQ(noticeBody(c.count, n), c.body);
    }
}

TEST(NoticeLink, OnlyWebLinksAreOpened) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.com/news", "https://example.com/news"},
        {"HTTP://example.com", "HTTP://example.com"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"tg://resolve?domain=x", ""},
        {"", ""},
        {"https://", ""},
    };
    for (const auto& [link, opened] : cases) {
        SCOPED_TRACE(link);
        notice n;
        n.Link = link;
        EXPECT_EQ(noticeLink(n), opened);
    }
}

class ZoneOffset : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so the zone set by one test does not reach the next.
    ~ZoneOffset() override {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void zone(const char* tz) {
        setenv("TZ", tz, 1);
        // localtime_r need not look at TZ again by itself; tzset makes the change take effect.
        tzset();
    }

private:
    // Copied into a string before the test body runs, because setenv may invalidate the pointer
    // getenv returned.
    std::optional<std::string> m_old =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(ZoneOffset, MinutesEastOfUTC) {
    // POSIX zone strings count hours west of Greenwich as positive, so EST5 is -5 * 60 = -300 and
    // IST-5:30 is 5 * 60 + 30 = 330.
    const std::pair<const char*, int> cases[] = {
        {"EST5", -300}, {"MSK-3", 180}, {"UTC0", 0}, {"IST-5:30", 330}};
    for (const auto& [tz, minutes] : cases) {
        SCOPED_TRACE(tz);
        zone(tz);
        EXPECT_EQ(utcOffset(), minutes);
    }
}

class Notices : public SupportFixture {};

TEST_F(Notices, CheckSendsPositionAndZoneAndMovesOnlyForward) {
    setenv("TZ", "EST5", 1);
    tzset();
    side.addNotice("Новости", "A", "https://example.com");
    side.addNotice("Второе", "B", "");
    int64_t position = 0;
    auto found = noticesCheck(cfg, position);
    // Unset before the first ASSERT, whose early return would otherwise leave EST5 in place for
    // later tests.
    unsetenv("TZ");
    tzset();
    ASSERT_TRUE(found) << found.error().text();
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[0].Title, "Новости");
    EXPECT_EQ(position, 2);
    EXPECT_EQ(loadNoticeSeen(), 2);
    EXPECT_EQ(testkit::modeOf(noticesPath()), 0600);
    const auto sent = side.noticeRequests().back();
    EXPECT_EQ(sent["after"], 0);
    EXPECT_EQ(sent["utc_offset"], -300);

    struct Case {
        const char* name;
        const char* answer;
        size_t notices;
        int64_t position;
    };
    // The cases share position and run in order: it enters as 2, the second case raises it to 9,
    // and the last two must leave 9 alone.
    const Case cases[] = {
        {"notices, last equal", R"({"notices":[{"id":5,"title":"x"}],"last":2})", 1, 2},
        {"none, greater last", R"({"notices":[],"last":9})", 0, 9},
        {"smaller last", R"({"last":4})", 0, 9},
        {"null list", R"({"notices":null,"last":9})", 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerFor("/agent/notices", [&c](const httplib::Request&, httplib::Response& res) {
            res.set_content(c.answer, "application/json");
        });
        auto got = noticesCheck(cfg, position);
        ASSERT_TRUE(got) << got.error().text();
        EXPECT_EQ(got->size(), c.notices);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(loadNoticeSeen(), c.position);
    }
}

TEST_F(Notices, BrokenOrMissingFileReadsAsZero) {
    // Covers text that does not parse, JSON that is no object, and a Last that is no number.
    for (const char* bytes : {"", "{", "[]", R"({"Last":"x"})", "null"}) {
        SCOPED_TRACE(bytes);
        sandbox.write(noticesPath(), bytes);
        EXPECT_EQ(loadNoticeSeen(), 0);
    }
    saveNoticeSeen(41);
    EXPECT_EQ(testkit::slurp(noticesPath()), R"({"Last":41})");
}

TEST_F(Notices, LoopShowsTheFirstOfABatchOnceEvenAfterARestart) {
    side.addNotice("Первое", "A", "https://example.com/a");
    side.addNotice("Второе", "B", "");
    side.addNotice("Третье", "C", "");
    runLoop(noticeLoop);
    clock.advance(20s - 1ms);
    EXPECT_EQ(requestsTo("/agent/notices"), 0);
    clock.advance(1ms);
    EXPECT_EQ(requestsTo("/agent/notices"), 1);
    clock.advance(60s);
    EXPECT_EQ(requestsTo("/agent/notices"), 2);
    stopLoop();
    {
        std::lock_guard lock(mu);
        ASSERT_EQ(shown.size(), 1u);
        // The batch of three arrives at 20 s and makes one call with count 3; the request at 80 s
        // finds nothing newer.
        EXPECT_EQ(shown[0].first, 3);
        EXPECT_EQ(shown[0].second.Title, "Первое");
        shown.clear();
    }
    // A second run has a new position variable, so it can only know 3 from the file.
    runLoop(noticeLoop);
    clock.advance(20s);
    EXPECT_EQ(side.noticeRequests().back()["after"], 3) << "the position came back from notices.json";
    std::lock_guard lock(mu);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Notices, NoFeatureNoRequest) {
    // Without "notices" both wake-ups, at 20 s and 80 s, go straight back to sleep.
    features = {"chat"};
    side.addNotice("Первое", "A", "");
    runLoop(noticeLoop);
    clock.advance(20s);
    clock.advance(60s);
    EXPECT_EQ(requestsTo("/agent/notices"), 0);
    std::lock_guard lock(mu);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Notices, ARunOfFailuresIsLoggedOnce) {
    side.setFault("/agent/notices", {500, "склад недоступен"});
    testkit::LogCapture capture;
    runLoop(noticeLoop);
    // Failures at 20, 80 and 140 s share one log line; the success at 200 s ends the run, so the
    // failure at 260 s logs a second. That makes five requests and two lines.
    clock.advance(20s);
    clock.advance(60s);
    clock.advance(60s);
    side.clearFault("/agent/notices");
    clock.advance(60s);
    side.setFault("/agent/notices", {500, "склад недоступен"});
    clock.advance(60s);
    stopLoop();
    const std::string logged = capture.text();
    EXPECT_EQ(testkit::countOf(logged, "уведомления: склад недоступен"), 2u) << logged;
    EXPECT_EQ(requestsTo("/agent/notices"), 5);
}

TEST_F(Notices, AnUnwritableFileStillMovesThePositionOn) {
    ASSERT_EQ(::mkdir(sandbox.dataDir().c_str(), 0700), 0);
    // A directory in the file's place makes the save fail; saveLast ignores the error.
    ASSERT_EQ(::mkdir(noticesPath().c_str(), 0700), 0);
    side.addNotice("Первое", "A", "");
    runLoop(noticeLoop);
    clock.advance(20s);
    clock.advance(60s);
    // The second request asks after 1, so the position advanced in memory though nothing was
    // saved, and the notice is not shown again.
    EXPECT_EQ(side.noticeRequests().back()["after"], 1);
    std::lock_guard lock(mu);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(Notices, AFaultEndsTheLoopAlone) {
    side.addNotice("Первое", "A", "");
    // The exception leaves runNoticeLoop and is caught in guarded, which logs its text and
    // returns.
    onShow = [](int, const notice&) { throw std::runtime_error("окно пропало"); };
    std::atomic<bool> stopChat{false};
    LoopSide chatSide;
    chatSide.featureOn = [](std::string_view) { return true; };
    chatSide.sleep = [&](base::Duration d) {
        base::sleepFor(d);
        return !stopChat.load();
    };
    testkit::LogCapture capture;
    runLoop(noticeLoop);
    std::thread chat([&] { chatLoop(cfg, chatSide); });
    // Both loops must be asleep before the clock moves, or a late one would count its first wait
    // from a later time.
    ASSERT_TRUE(clock.awaitSleepers(2));
    clock.advance(20s);
    clock.advance(60s);
    // The chat loop now sleeps until 135 s; the advance to 140 s wakes it to see the flag, and
    // only then can join return.
    stopChat = true;
    clock.advance(60s);
    chat.join();
    const std::string logged = capture.text();
    EXPECT_THAT(logged, HasSubstr("уведомления: окно пропало (печать идёт и без них)"));
    EXPECT_EQ(requestsTo("/agent/notices"), 1) << "the notice loop ended";
    EXPECT_EQ(side.stateChecks(), 2) << "the chat loop went on: at 15 s and at 75 s";
}

}  // namespace
}  // namespace support
