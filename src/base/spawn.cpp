#include "base/spawn.h"

#include <thread>

namespace base {

void spawn(std::function<void()> task) { std::thread(std::move(task)).detach(); }

void TaskGroup::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(m_mu);
        ++m_running;
    }
    base::spawn([this, task = std::move(task)] {
        task();
        std::lock_guard lock(m_mu);
        if (--m_running == 0) m_idle.notify_all();
    });
}

void TaskGroup::wait() {
    std::unique_lock lock(m_mu);
    m_idle.wait(lock, [this] { return m_running == 0; });
}

}  // namespace base
