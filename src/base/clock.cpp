#include "base/clock.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace base {
namespace {

// One lock and one condition for every wait, so FakeClock::advance and
// Waker::notify reach sleepers of either kind.
struct ClockState {
    std::mutex mu;
    std::condition_variable cv;
    bool fake = false;
    TimePoint fakeNow{};
    MonoTime fakeMono{};
    // Deadlines of the tasks waiting on the fake clock, with their threads.
    std::multimap<MonoTime, const void*> deadlines;
    // Threads an advance woke that have not yet waited again or ended.
    std::set<const void*> settling;
};

ClockState& clockState() {
    static ClockState s;
    return s;
}

// How long (for real) an advance waits for the threads it woke to settle;
// a thread that blocks on something other than the clock holds it this long.
constexpr auto kSettleLimit = std::chrono::seconds(10);

void settled(ClockState& s, const void* thread) {
    if (s.settling.erase(thread)) s.cv.notify_all();
}

// Created in each thread that waits on the clock; its end also ends the
// thread's part in an advance.
struct ClockThread {
    ~ClockThread() {
        auto& s = clockState();
        std::lock_guard lock(s.mu);
        settled(s, this);
    }
};

const void* thisThread() {
    thread_local ClockThread self;
    return &self;
}

long timeScale() {
    static const long scale = [] {
        const char* v = std::getenv("ZENTREL_TEST_TIMESCALE");
        long n = v ? std::strtol(v, nullptr, 10) : 1;
        return n > 1 ? n : 1L;
    }();
    return scale;
}

// Waits until the deadline (fake or scaled real) or until stop() is true.
// Called with the lock held. Returns true when stop() ended the wait.
template <class Stop>
bool waitLocked(std::unique_lock<std::mutex>& lock, Duration d, Stop stop) {
    auto& s = clockState();
    if (!s.fake) {
        auto deadline = std::chrono::steady_clock::now() + d / timeScale();
        return s.cv.wait_until(lock, deadline, stop);
    }
    MonoTime deadline = s.fakeMono + d;
    const void* thread = thisThread();
    auto entry = s.deadlines.emplace(deadline, thread);
    settled(s, thread);
    s.cv.notify_all();  // awaitSleepers watches the deadlines
    s.cv.wait(lock, [&] { return stop() || !s.fake || s.fakeMono >= deadline; });
    if (s.fake) s.deadlines.erase(entry);
    return stop();
}

// Sleepers whose time has not come yet.
int pendingSleepers(const ClockState& s) {
    return static_cast<int>(std::distance(s.deadlines.upper_bound(s.fakeMono), s.deadlines.end()));
}

}  // namespace

TimePoint now() {
    auto& s = clockState();
    std::lock_guard lock(s.mu);
    return s.fake ? s.fakeNow : Clock::now();
}

MonoTime monoNow() {
    auto& s = clockState();
    std::lock_guard lock(s.mu);
    return s.fake ? s.fakeMono : std::chrono::steady_clock::now();
}

void sleepFor(Duration d) {
    if (d <= Duration::zero()) return;
    std::unique_lock lock(clockState().mu);
    waitLocked(lock, d, [] { return false; });
}

void sleepUntil(TimePoint t) { sleepFor(t - now()); }

void Waker::notify() {
    auto& s = clockState();
    std::lock_guard lock(s.mu);
    m_notified = true;
    s.cv.notify_all();
}

bool Waker::waitFor(Duration d) {
    std::unique_lock lock(clockState().mu);
    if (!m_notified && d > Duration::zero()) waitLocked(lock, d, [this] { return m_notified; });
    bool woken = m_notified;
    m_notified = false;
    return woken;
}

FakeClock::FakeClock(TimePoint start) {
    auto& s = clockState();
    std::lock_guard lock(s.mu);
    s.fake = true;
    s.fakeNow = start;
    s.fakeMono = std::chrono::steady_clock::now();
}

FakeClock::~FakeClock() {
    auto& s = clockState();
    std::lock_guard lock(s.mu);
    s.fake = false;
    s.deadlines.clear();
    s.settling.clear();
    s.cv.notify_all();
}

void FakeClock::advance(Duration d) {
    auto& s = clockState();
    std::unique_lock lock(s.mu);
    const MonoTime before = s.fakeMono;
    s.fakeNow += d;
    s.fakeMono += d;
    const auto due = s.deadlines.upper_bound(s.fakeMono);
    for (auto it = s.deadlines.upper_bound(before); it != due; ++it) s.settling.insert(it->second);
    s.cv.notify_all();
    s.cv.wait_for(lock, kSettleLimit, [&] { return s.settling.empty(); });
}

void FakeClock::stepWall(Duration d) {
    auto& s = clockState();
    std::lock_guard lock(s.mu);
    s.fakeNow += d;
}

TimePoint FakeClock::now() const { return base::now(); }

int FakeClock::sleepers() const {
    auto& s = clockState();
    std::lock_guard lock(s.mu);
    return pendingSleepers(s);
}

bool FakeClock::awaitSleepers(int n, std::chrono::milliseconds realTimeout) const {
    auto& s = clockState();
    std::unique_lock lock(s.mu);
    return s.cv.wait_for(lock, realTimeout, [&] { return pendingSleepers(s) >= n; });
}

}  // namespace base
