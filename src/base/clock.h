// The one process clock. Every wait in the agent goes through it, so tests
// can run hours of loop time in milliseconds with FakeClock, and process-level
// tests can shrink real waits with ZENTREL_TEST_TIMESCALE (a divisor).
// It has two readings: now() is wall time, for what is written down (journal,
// history, log); monoNow() never jumps when the system's time is set or the
// computer resumes, so time limits and elapsed times use it, as do waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace base {

using Clock = std::chrono::system_clock;
using TimePoint = Clock::time_point;
using Duration = std::chrono::nanoseconds;

TimePoint now();
using MonoTime = std::chrono::steady_clock::time_point;
MonoTime monoNow();
void sleepFor(Duration d);
void sleepUntil(TimePoint t);

// A wake-up source for loops that wait for a time or a nudge, whichever
// comes first. wait() returns true when woken by notify(), false at the deadline.
class Waker {
public:
    void notify();
    bool waitFor(Duration d);

private:
    friend class FakeClock;
    std::mutex m_mu;
    bool m_notified = false;
};

// While one exists, the process clock stands still until advance() moves it.
// Sleepers whose time has come wake at each advance, and advance returns
// once each of them has run on to its next wait on the clock or ended (or,
// if one blocks on something else, after 10 s for real).
class FakeClock {
public:
    explicit FakeClock(TimePoint start = TimePoint(std::chrono::seconds(1'767'225'600)));
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    // Moves both readings and wakes the sleepers whose time has come.
    void advance(Duration d);
    // Sets the wall time as a time correction would: monoNow() and the
    // sleepers stay where they are.
    void stepWall(Duration d);
    TimePoint now() const;
    // Number of tasks waiting on the clock whose time has not come yet.
    int sleepers() const;
    // Waits (for real, at most realTimeout) until at least n tasks wait on the
    // clock for a time still ahead; tasks woken by an advance count again only
    // once they wait anew.
    bool awaitSleepers(int n, std::chrono::milliseconds realTimeout = std::chrono::seconds(10)) const;
};

}  // namespace base
