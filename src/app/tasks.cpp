/*
 * Counts running tasks and registers sleeping ones under one mutex, so that stop() can wake the
 * sleepers and wait for the count to reach zero.
 */
#include "app/tasks.h"

#include "base/spawn.h"

namespace app {

void Tasks::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(m_mu);
        if (m_stopping) return;
        // Counted before the thread starts, so stop() cannot find zero with a task still on its
        // way.
        ++m_running;
        ++m_started;
    }
    base::spawn([this, task = std::move(task)] {
        task();
        std::lock_guard lock(m_mu);
        if (--m_running == 0) m_idle.notify_all();
    });
}

bool Tasks::sleep(base::Duration d) {
    base::Waker waker;
    {
        std::lock_guard lock(m_mu);
        if (m_stopping) return false;
        m_wakers.insert(&waker);
    }
    waker.waitFor(d);
    std::lock_guard lock(m_mu);
    // The waker is a local, so its pointer must leave the set before returning.
    m_wakers.erase(&waker);
    return !m_stopping;
}

long long Tasks::started() const {
    std::lock_guard lock(m_mu);
    return m_started;
}

bool Tasks::stopping() const {
    std::lock_guard lock(m_mu);
    return m_stopping;
}

void Tasks::stop() {
    std::unique_lock lock(m_mu);
    m_stopping = true;
    for (base::Waker* w : m_wakers) w->notify();
    m_idle.wait(lock, [this] { return m_running == 0; });
}

}  // namespace app
