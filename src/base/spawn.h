// Background tasks. A task runs detached; it owns whatever it captured.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace base {

void spawn(std::function<void()> task);

// Detached tasks whose end can be waited for: a command waits for its
// reports to the server before it exits. The group must outlive its tasks.
class TaskGroup {
public:
    void spawn(std::function<void()> task);
    // Returns once every task spawned so far has ended.
    void wait();

private:
    std::mutex m_mu;
    std::condition_variable m_idle;
    int m_running = 0;
};

}  // namespace base
