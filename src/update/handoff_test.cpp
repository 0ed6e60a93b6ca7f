/*
 * Checks how the watch over a new version ends, with real child processes and a fake clock. The
 * watch runs in a second thread while the test thread advances the clock one look at a time and
 * removes the pending record at a chosen look. The five minutes therefore pass without real
 * waiting.
 */
#include "update/handoff.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <future>
#include <optional>

#include "base/clock.h"
#include "core/process.h"
#include "testkit/sandbox.h"

namespace update {
namespace {

// The same count as in the watch: 300 s / 2 s = 150.
constexpr int kLooks = std::chrono::minutes(kOnlineMinutes) / kLookEvery;

// Signal 0 only asks whether the process exists. A zombie would still count, so a false answer
// relies on the watch having reaped the child.
bool running(pid_t pid) { return ::kill(pid, 0) == 0; }

// The old version watches a real process standing in for the new one; the
// test removes the pending record (the new version's confirmation) after a
// given number of looks.
TEST(WatchNewVersion, ARecordGoneBeforeTheLimitKeepsTheNewVersionAndAKillLeavesTheOld) {
    struct Case {
        const char* name;
        std::vector<std::string> program;
        std::optional<int> confirmedAfterLooks;  // none: never
        int looks;                               // 2 s waits until the watch ends
        std::string cause;                       // empty: online
        bool newStillRuns;
    };
    const Case cases[] = {
        {"online early", {"/bin/sleep", "600"}, 10, 11, "", true},
        {"online in the last 2 s", {"/bin/sleep", "600"}, kLooks - 1, kLooks, "", true},
        {"never online",
         {"/bin/sleep", "600"},
         std::nullopt,
         kLooks,
         "новая версия не вышла на связь за 5 мин",
         false},
        {"ends by itself",
         {"/bin/sh", "-c", "exit 3"},
         std::nullopt,
         0,
         "новая версия закрылась, не выйдя на связь: exit status 3",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        base::FakeClock clock;
        Pending p{"0.8.0", "0.9.0", box.path("Tolvane.app"), box.path("previous/Tolvane.app"), "", "app",
                  0,       0};
        // Written before the watch starts, since a missing record would read as confirmed at the
        // first look.
        ASSERT_FALSE(writePending(p));
        auto pid = core::startDetached(c.program[0], {c.program.begin() + 1, c.program.end()}, {});
        ASSERT_TRUE(pid);

        auto watched = std::async(std::launch::async, [&] { return watchNewVersion(p, *pid); });
        for (int look = 1; look <= c.looks; ++look) {
            // Advancing only once the watch sleeps keeps each step of the clock to one look.
            ASSERT_TRUE(clock.awaitSleepers(1)) << "look " << look;
            clock.advance(kLookEvery);
            if (c.confirmedAfterLooks == look) removePending();
        }
        // Blocks until the watch returns, so the child's state below is the final one.
        base::Error cause = watched.get();
        EXPECT_EQ(cause.text(), c.cause);
        EXPECT_EQ(running(*pid), c.newStillRuns);
        ::kill(-*pid, SIGKILL);
    }
}

}  // namespace
}  // namespace update
