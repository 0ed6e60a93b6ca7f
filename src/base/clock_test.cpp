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
    clock.advance(29s);
    EXPECT_EQ(woke, 0);
    clock.advance(1s);
    ASSERT_TRUE(clock.awaitSleepers(1));
    EXPECT_EQ(woke, 1);
    clock.advance(34s);
    sleeper.join();
    EXPECT_EQ(woke, 2);
    EXPECT_EQ(now() - start, 64s);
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

    std::thread timed([&] { result = waker.waitFor(5s) ? 1 : 0; });
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(5s);
    timed.join();
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace base
