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
