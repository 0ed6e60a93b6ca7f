/*
 * Runs the start-up steps against the fake window bridge and compares the bridge calls they leave
 * behind, in order, as plain text. The steps sleep on a fake clock, so they run on a second thread
 * while the test thread moves the time on whenever somebody sleeps; an atomic flag ends that loop,
 * and the join comes before the calls are read. The plain tests use a bare App. The web windows
 * are tried on the agent fixture, whose HTTP address their links start with.
 */
#include "app/test_hooks.h"

#include "app/agent_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "base/clock.h"
#include "base/format.h"
#include "native/fake/fake_bridge.h"
#include "support/chat.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// The window calls of one run of the steps, with the waits run on the fake clock.
std::vector<fake::Call> runSteps(const TestHookValues& hooks, bool paired = false) {
    // The bridge's calls and the chat's unread answers live outside the App, so both are cleared
    // here; otherwise a case would also see what the previous one left.
    fake::reset();
    support::resetChat();
    // Declared before the App, so the fake time is in place while the App is built and is still
    // there when it is destroyed.
    base::FakeClock clock;
    App a;
    a.paired = paired;
    std::atomic<bool> done = false;
    std::thread run([&] {
        testHooks(a, hooks);
        done = true;
    });
    while (!done) {
        // The limit of 200 ms lets the loop look at done again once the steps are over and nobody
        // sleeps any more. Advancing only when there is a sleeper keeps the time from running
        // ahead of the steps.
        if (clock.awaitSleepers(1, 200ms)) clock.advance(500ms);
    }
    run.join();
    std::vector<fake::Call> calls;
    // State pushes are left out, so the expected texts stay the same however many of them a run
    // makes.
    for (auto& call : fake::calls())
        if (call.name != "zt_ui_state") calls.push_back(std::move(call));
    return calls;
}

// One line per call, the name and its arguments parted by spaces: zt_ui_test_pair with AAAA-BBBB
// gives "zt_ui_test_pair AAAA-BBBB" and a line end. No calls give "", which is what the case
// without a prefix expects.
std::string described(const std::vector<fake::Call>& calls) {
    std::string out;
    for (const auto& call : calls) {
        out += call.name;
        for (const auto& arg : call.args) out += " " + arg;
        out += "\n";
    }
    return out;
}

// The snapshot number goes up by one per picture taken, so a skipped step shows as a missing line
// and not as a gap in the numbers. With show "menubar,nope,dock,both" and extra "2", the start
// takes 1, the three known modes 2 to 4 and the extra ones 5 and 6.
TEST(TestHooks, StepsAndSnapshotsInOrder) {
    struct Case {
        const char* name;
        TestHookValues hooks;
        const char* calls;
    };
    // Empty pieces of a list are passed over: ",AAAA-BBBB,,CCCC-DDDD" splits into four, two of
    // them empty, which leaves one connect and two pairings, hence snapshots 1 to 4.
    const Case cases[] = {
        {"nothing without a snapshot prefix", {.codes = "AAAA-BBBB", .show = "dock", .quit = "1"}, ""},
        {"the prefix alone: one snapshot, and the app keeps running",
         {.snapshot = "/s/shot"},
         "zt_ui_snapshot /s/shot-1.png /s/shot-1-menu.txt\n"},
        {"codes: connect, then each non-empty code",
         {.snapshot = "/s/p", .codes = ",AAAA-BBBB,,CCCC-DDDD", .quit = "1"},
         "zt_ui_snapshot /s/p-1.png /s/p-1-menu.txt\n"
         "zt_ui_test_connect\n"
         "zt_ui_snapshot /s/p-2.png /s/p-2-menu.txt\n"
         "zt_ui_test_pair AAAA-BBBB\n"
         "zt_ui_snapshot /s/p-3.png /s/p-3-menu.txt\n"
         "zt_ui_test_pair CCCC-DDDD\n"
         "zt_ui_snapshot /s/p-4.png /s/p-4-menu.txt\n"
         "zt_ui_quit\n"},
        {"show modes by name; unknown names take no snapshot",
         {.snapshot = "/s/m", .show = "menubar,nope,dock,both", .extra = "2"},
         "zt_ui_snapshot /s/m-1.png /s/m-1-menu.txt\n"
         "zt_ui_test_show 1\n"
         "zt_ui_snapshot /s/m-2.png /s/m-2-menu.txt\n"
         "zt_ui_test_show 2\n"
         "zt_ui_snapshot /s/m-3.png /s/m-3-menu.txt\n"
         "zt_ui_test_show 0\n"
         "zt_ui_snapshot /s/m-4.png /s/m-4-menu.txt\n"
         "zt_ui_snapshot /s/m-5.png /s/m-5-menu.txt\n"
         "zt_ui_snapshot /s/m-6.png /s/m-6-menu.txt\n"},
        {"help while unpaired: the drop panel's button before the codes, not again after them",
         {.snapshot = "/s/u", .help = "1", .codes = "AAAA-BBBB", .chatNew = "2"},
         "zt_ui_snapshot /s/u-1.png /s/u-1-menu.txt\n"
         "zt_ui_test_help\n"
         "zt_ui_snapshot /s/u-2.png /s/u-2-menu.txt\n"
         "zt_ui_test_connect\n"
         "zt_ui_snapshot /s/u-3.png /s/u-3-menu.txt\n"
         "zt_ui_test_pair AAAA-BBBB\n"
         "zt_ui_snapshot /s/u-4.png /s/u-4-menu.txt\n"
         "zt_chat_new 2\n"
         "zt_ui_snapshot /s/u-5.png /s/u-5-menu.txt\n"},
        {"help other than \"1\", no answers, unknown web words: nothing",
         {.snapshot = "/s/n", .help = "yes", .web = "nope,,Chat", .chatNew = "0", .extra = "1"},
         "zt_ui_snapshot /s/n-1.png /s/n-1-menu.txt\n"
         "zt_ui_snapshot /s/n-2.png /s/n-2-menu.txt\n"},
        {"a printer ID without a size does nothing, and the rotation click neither",
         {.snapshot = "/s/h", .here = "tcp:127.0.0.1:9100", .flip = "1", .extra = "x", .quit = "yes"},
         "zt_ui_snapshot /s/h-1.png /s/h-1-menu.txt\n"},
    };
    // These runs are unpaired, the default of runSteps; the paired order has its own test below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(described(runSteps(c.hooks)), c.calls);
    }
}

TEST(TestHooks, HelpOnAPairedRecordWaitsForTheMainView) {
    EXPECT_EQ(described(runSteps({.snapshot = "/s/p", .help = "1", .chatNew = "3", .quit = "1"}, true)),
              "zt_ui_snapshot /s/p-1.png /s/p-1-menu.txt\n"
              "zt_ui_test_help\n"
              "zt_ui_snapshot /s/p-2.png /s/p-2-menu.txt\n"
              "zt_chat_new 3\n"
              "zt_ui_snapshot /s/p-3.png /s/p-3-menu.txt\n"
              "zt_ui_quit\n");
    // Read after the run, which works because runSteps clears the chat only when it starts. The
    // three come from chatNew "3".
    EXPECT_EQ(support::unreadCount(), 3) << "the window state document counts the simulated answers";
    // Nothing clears the chat when a run ends, so without this the three answers would outlive the
    // test.
    support::resetChat();
}

TEST(TestHooks, ReadOnceAndGoneFromTheEnvironment) {
    ::setenv("ZENTREL_SNAPSHOT", "/s/once", 1);
    ::setenv("ZENTREL_TEST_CODES", "AAAA-BBBB", 1);
    ::setenv("ZENTREL_TEST_QUIT", "1", 1);
    ::setenv("ZENTREL_TEST_OFFSCREEN", "1", 1);
    // Has to be the first call in the process: the first reading is kept, so an earlier call would
    // have fixed the values before the variables were set.
    const TestHookValues& first = takeTestHooks();
    EXPECT_EQ(first.snapshot, "/s/once");
    EXPECT_EQ(first.codes, "AAAA-BBBB");
    EXPECT_EQ(first.quit, "1");
    for (const char* name : {"ZENTREL_SNAPSHOT", "ZENTREL_TEST_CODES", "ZENTREL_TEST_QUIT"})
        EXPECT_EQ(std::getenv(name), nullptr) << name;
    EXPECT_STREQ(std::getenv("ZENTREL_TEST_OFFSCREEN"), "1") << "the window layer reads it itself";
    ::setenv("ZENTREL_SNAPSHOT", "/s/again", 1);
    // The variable is set again by now, yet the answer is still the first reading.
    EXPECT_EQ(takeTestHooks().snapshot, "/s/once");
    ::unsetenv("ZENTREL_SNAPSHOT");
    ::unsetenv("ZENTREL_TEST_OFFSCREEN");
}

// The looks come at 1 s, 1.5 s, 2 s and so on. With three busy looks those at 1, 1.5 and 2 s find
// the run going and the one at 2.5 s ends the wait; a run that never ends costs 1 s + 60 × 0.5 s =
// 31 s.
TEST(TestHooks, WaitHelpEndsWhenTheDiagnosticsRunIsOver) {
    struct Case {
        const char* name;
        int busyLooks;  // looks that still find the run going; -1 never over
        base::Duration waited;
    };
    const Case cases[] = {
        {"not running", 0, 1s},
        {"over after three looks", 3, 2500ms},
        {"never over: 1 s and 60 looks", -1, 31s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::FakeClock clock;
        App a;
        a.helpBusy = true;
        const base::TimePoint start = base::now();
        std::atomic<bool> done = false;
        std::thread wait([&] {
            waitHelp(a);
            done = true;
        });
        int looks = 0;
        while (!done) {
            // Nobody asleep within the limit may mean that waitHelp has returned, so the loop
            // condition is checked again before the time moves.
            if (!clock.awaitSleepers(1, 200ms)) continue;
            {
                // Set under the App's lock while waitHelp sleeps and before the advance that wakes
                // it, so the next look finds this value and not the one of the look before.
                std::lock_guard lock(a.mu);
                a.helpBusy = c.busyLooks < 0 || looks < c.busyLooks;
            }
            // Each advance is as long as the sleep waitHelp is in, 1 s first and 0.5 s after that;
            // a longer one would be counted in the waited time compared below.
            clock.advance(looks++ == 0 ? 1s : 500ms);
        }
        wait.join();
        EXPECT_EQ(base::now() - start, c.waited);
    }
}

}  // namespace
}  // namespace app

namespace app::testing {
namespace {

// Runs the steps on the fixture's own record, configuration and clock, so they can talk to the
// demo service and the time they take can be checked.
class HookedAgent : public AgentFixture {
protected:
    // The steps on the fixture's record; answers the window calls and the
    // time the steps took on the fake clock.
    std::vector<fake::Call> run(const TestHookValues& hooks, base::Duration& took) {
        // Drops the calls made while the test was being set up, so the answer holds only those
        // from here on.
        fake::reset();
        const base::TimePoint start = base::now();
        std::atomic<bool> done = false;
        std::thread steps([&] {
            testHooks(a, hooks);
            done = true;
        });
        while (!done)
            if (clock.awaitSleepers(1, 200ms)) clock.advance(500ms);
        steps.join();
        // Exact only because the clock moves in steps of 0.5 s and the waits add up to whole
        // steps.
        took = base::now() - start;
        std::vector<fake::Call> calls;
        for (auto& call : fake::calls())
            if (call.name != "zt_ui_state") calls.push_back(std::move(call));
        return calls;
    }
};

// The list holds "mail", which names no window: it opens nothing and takes no snapshot. So the
// four words give snapshots 3, 4 and 5 after the one at the start and the one after the folder.
TEST_F(HookedAgent, BackupFolderThenTheWebWindowsInTheirOrder) {
    support::resetChat();
    demo.addCode("TEST-CODE");
    ASSERT_FALSE(claimCode(cfg, "TEST-CODE"));
    a.paired = true;
    const std::string shots = sandbox.path("shots/s");
    const std::string folder = sandbox.path("Копии");
    base::Duration took{};
    const auto calls = run({.snapshot = shots, .backupDir = folder, .web = "profile,mail,chat,close"}, took);
    // The line described() makes of snapshot k, picture and menu text sharing the number.
    const auto shot = [&](int k) {
        return base::format("zt_ui_snapshot %s-%d.png %s-%d-menu.txt\n", shots, k, shots, k);
    };
    EXPECT_EQ(described(calls), shot(1) + shot(2) + "zt_web_open 1 " + http.url() + "/profile Мои данные\n" +
                                    shot(3) + "zt_web_open 0 " + http.url() + "/chat Чат с Tolvane\n" +
                                    shot(4) + "zt_ui_test_close_web\n" + shot(5));
    EXPECT_EQ(cfg.backupDir(), folder);
    // Five snapshots of 5 s, 25 s before the folder, 20 s before the chat.
    EXPECT_EQ(took, 70s);
    EXPECT_EQ(support.passesGiven(), 1) << "the chat window takes a fresh pass";
}

}  // namespace
}  // namespace app::testing
