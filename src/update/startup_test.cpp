#include "update/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/clock.h"
#include "base/files.h"
#include "testkit/sandbox.h"
#include "update/paths.h"

namespace update {
namespace {

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(base::now().time_since_epoch()).count();
}

Pending record(std::string to, int64_t at, int tries, const testkit::Sandbox& box) {
    return {"0.7.0",
            std::move(to),
            box.path("Tolvane.app"),
            box.path(".Tolvane-update/previous/Tolvane.app"),
            box.path("Tolvane.app/Contents/MacOS/Tolvane"),
            "app",
            at,
            tries};
}

TEST(StartupUpdate, DropsAnotherVersionsRecordAfterAnHour) {
    base::FakeClock clock;
    testkit::Sandbox box;
    core::Config cfg;
    struct Case {
        int64_t ageSeconds;
        bool kept;
    };
    for (const Case c : {Case{1800, true}, Case{3601, false}}) {
        SCOPED_TRACE(c.ageSeconds);
        ASSERT_FALSE(writePending(record("0.9.9", unixNow() - c.ageSeconds, 0, box)));
        startupUpdate(cfg);
        EXPECT_EQ(readPending().has_value(), c.kept);
    }
}

TEST(StartupUpdate, CountsStartsAndLeavesTheWatchingToTheOldVersion) {
    base::FakeClock clock;
    testkit::Sandbox box;
    core::Config cfg;
    ASSERT_FALSE(writePending(record("0.8.0", unixNow(), 0, box)));
    ::setenv("TOLVANE_WATCHDOG", "1", 1);
    startupUpdate(cfg);
    EXPECT_EQ(std::getenv("TOLVANE_WATCHDOG"), nullptr) << "not passed on to later starts";
    EXPECT_EQ(readPending()->Tries, 1);
    EXPECT_EQ(clock.sleepers(), 0);

    // Unwatched, it waits five minutes for its own confirmation.
    startupUpdate(cfg);
    EXPECT_EQ(readPending()->Tries, 2);
    ASSERT_TRUE(clock.awaitSleepers(1));
    removePending();  // confirmed meanwhile: the watch ends quietly
    clock.advance(std::chrono::minutes(5));
}

// What a kill or power cut during the swap leaves, and what the next start
// makes of it. The running version is 0.8.0.
TEST(StartupUpdate, RepairsASwapThatAKillStopped) {
    struct Case {
        const char* name;
        std::string from, to;
        bool prevThere, leftInNew;  // the bundle at R/previous, and one left in R/new
        bool recordKept, newKept;
        bool prevAfter;
    };
    const Case cases[] = {
        // Killed after the record, before anything moved.
        {"never swapped", "0.8.0", "0.9.0", false, true, false, false, false},
        // The new version runs elsewhere while the old bundle stands aside.
        {"swapped, the old one started", "0.8.0", "0.9.0", true, false, true, false, true},
        // Killed after the exchange, before the old bundle went to R/previous.
        {"exchanged, not moved aside", "0.7.0", "0.8.0", false, true, true, false, true},
        {"swapped whole", "0.7.0", "0.8.0", true, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        base::FakeClock clock;
        testkit::Sandbox box;
        core::Config cfg;
        Pending p = record(c.to, unixNow(), 0, box);
        p.From = c.from;
        ASSERT_FALSE(writePending(p));
        if (c.prevThere) box.write(p.Prev + "/Contents/MacOS/Tolvane", "old");
        if (c.leftInNew)
            box.write(box.path(".Tolvane-update/new/Tolvane.app/Contents/MacOS/Tolvane"), "left");
        ::setenv("TOLVANE_WATCHDOG", "1", 1);  // no self-watch task
        startupUpdate(cfg);
        ::unsetenv("TOLVANE_WATCHDOG");
        EXPECT_EQ(readPending().has_value(), c.recordKept);
        EXPECT_EQ(base::pathExists(box.path(".Tolvane-update/new/Tolvane.app")), c.newKept);
        EXPECT_EQ(base::pathExists(p.Prev + "/Contents/MacOS/Tolvane"), c.prevAfter);
        if (c.leftInNew && c.prevAfter) {
            EXPECT_EQ(testkit::slurp(p.Prev + "/Contents/MacOS/Tolvane"), "left");
        }
    }
}

TEST(StartupUpdate, AFailedSelfRollbackStaysOnTheNewVersion) {
    base::FakeClock clock;
    testkit::Sandbox box;
    core::Config cfg;
    // The previous bundle is gone, so nothing can be put back.
    ASSERT_FALSE(writePending(record("0.8.0", unixNow(), 3, box)));
    startupUpdate(cfg);
    EXPECT_FALSE(readPending()) << "removed so the next start does not try again";
}

}  // namespace
}  // namespace update
