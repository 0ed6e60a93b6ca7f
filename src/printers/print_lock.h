// The print lock and the work pause. Server jobs and drops print one at a
// time under the print lock; an update installation raises the pause, which
// waits for the print in progress and keeps new ones out until it ends.
#pragma once

#include <condition_variable>
#include <mutex>

namespace printers {

// Lockable: lock() waits while another print runs or the work is paused.
// The pause is a state, not a held mutex, so the task that ends it need not
// be the one that began it (an installer may resume from a rollback task).
class PrintLock {
public:
    void lock();
    void unlock();
    void pause();
    void resume();
    bool paused();

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_printing = false;
    bool m_paused = false;
};

PrintLock& printLock();
// While set, the job loop starts no new poll cycle.
bool workPaused();
// Sets the pause flag, then waits for the job or drop in progress.
void pauseWork();
// Clears the pause flag; waiting prints go on.
void resumeWork();

}  // namespace printers
