// The background tasks of one app record and their waits. Every wait goes
// through the process clock and can be cut short by stop(), so a record can
// be taken down cleanly (tests do, each with its own record).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

#include "base/clock.h"

namespace app {

class Tasks {
public:
    Tasks() = default;
    ~Tasks() { stop(); }
    Tasks(const Tasks&) = delete;
    Tasks& operator=(const Tasks&) = delete;

    // Starts a detached task; nothing starts once stop() has begun.
    void spawn(std::function<void()> task);
    // Waits d on the process clock. False when stop() began, before or during the wait.
    bool sleep(base::Duration d);
    bool stopping() const;
    // How many tasks spawn has started over the record's life.
    long long started() const;
    // Wakes every waiting task and waits until all tasks have returned.
    // Must not be called from one of the tasks.
    void stop();

private:
    mutable std::mutex m_mu;
    std::condition_variable m_idle;
    std::set<base::Waker*> m_wakers;
    int m_running = 0;
    long long m_started = 0;
    bool m_stopping = false;
};

}  // namespace app
