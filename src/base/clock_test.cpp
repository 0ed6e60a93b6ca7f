/*
 * Checks the fake process clock with a second thread that sleeps or waits while the test thread
 * moves time by hand. The FakeClock is made before the thread starts, and awaitSleepers comes
 * before the first move: a wait that began after an advance would count its span from the later
 * time. Reading the atomics right after advance relies on its promise to return only once the
 * woken thread has reached its next wait or ended.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(FakeClock, SleepersWakeOnlyWhenTheirTimeComes) {
    FakeClock clock;
    TimePoint start = now();
    std::atomic<int> woke{0};
    std::thread sleeper([&] {
        sleepFor(30s);
        woke = 1;
        sleepFor(34s);
        woke = 2;
    });
    ASSERT_TRUE(clock.awaitSleepers(1));
    // One second short of the first sleep's 30 s.
    clock.advance(29s);
    EXPECT_EQ(woke, 0);
    clock.advance(1s);
    EXPECT_EQ(woke, 1);
    clock.advance(34s);
    sleeper.join();
    EXPECT_EQ(woke, 2);
    // 30 s and 34 s of sleep, matched by advances of 29 + 1 + 34.
    EXPECT_EQ(now() - start, 64s);
}

TEST(FakeClock, AdvanceReturnsOnceTheWokenHaveRunToTheirNextWait) {
    FakeClock clock;
    std::atomic<int> steps{0};
    std::atomic<bool> done{false};
    std::thread loop([&] {
        for (int i = 0; i < 3; ++i) {
            sleepFor(1s);
            ++steps;
        }
        done = true;
    });
    ASSERT_TRUE(clock.awaitSleepers(1));
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        clock.advance(1s);
        EXPECT_EQ(steps, i);
        EXPECT_EQ(clock.sleepers(), 1);
    }
    clock.advance(1s);
    EXPECT_TRUE(done) << "the last advance waits for the task to end";
    loop.join();
}

TEST(FakeClock, WakerEndsAWaitEarly) {
    FakeClock clock;
    Waker waker;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = waker.waitFor(1h) ? 1 : 0; });
    ASSERT_TRUE(clock.awaitSleepers(1));
    waker.notify();
    waiter.join();
    EXPECT_EQ(result, 1);

    // The same waker again: this wait can reach its deadline only if the first one used up the
    // notify.
    std::thread timed([&] { result = waker.waitFor(5s) ? 1 : 0; });
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(5s);
    timed.join();
    EXPECT_EQ(result, 0);
}

TEST(FakeClock, AWallStepMovesNeitherTheMonotonicReadingNorTheSleepers) {
    struct Case {
        const char* name;
        Duration step;
    };
    const Case cases[] = {{"forward", 1h}, {"backward", -1h}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        const TimePoint wall = now();
        const MonoTime mono = monoNow();
        std::atomic<bool> woke{false};
        std::thread sleeper([&] {
            sleepFor(10s);
            woke = true;
        });
        ASSERT_TRUE(clock.awaitSleepers(1));
        clock.stepWall(c.step);
        EXPECT_EQ(now() - wall, c.step);
        EXPECT_EQ(monoNow(), mono);
        // The thread still owes the full 10 s, as an hour's step must not count as time slept.
        EXPECT_EQ(clock.sleepers(), 1);
        EXPECT_FALSE(woke);
        clock.advance(10s);
        sleeper.join();
        EXPECT_EQ(monoNow() - mono, 10s);
        // Wall time keeps the step and adds the advance: 3600 + 10 = 3610 s forward, -3600 + 10 =
        // -3590 s backward.
        EXPECT_EQ(now() - wall, c.step + 10s);
    }
}

}  // namespace
}  // namespace base
