/*
 * Admits one print at a time and lets a pause keep new ones out, with two flags under one mutex
 * and one condition variable. lock and pause wait on the flags; unlock and resume clear them and
 * wake the waiters.
 */
#include "printers/print_lock.h"

namespace printers {

void PrintLock::lock() {
    std::unique_lock lock(m_mu);
    m_cv.wait(lock, [this] { return !m_printing && !m_paused; });
    m_printing = true;
}

void PrintLock::unlock() {
    {
        std::lock_guard lock(m_mu);
        m_printing = false;
    }
    // Prints and a pause wait on the same variable: waking just one could pick a print that the
    // pause still holds back, leaving pause asleep.
    m_cv.notify_all();
}

void PrintLock::pause() {
    std::unique_lock lock(m_mu);
    // Raised before the wait, so no further print can get in while the current one finishes.
    m_paused = true;
    m_cv.wait(lock, [this] { return !m_printing; });
}

void PrintLock::resume() {
    {
        std::lock_guard lock(m_mu);
        m_paused = false;
    }
    m_cv.notify_all();
}

bool PrintLock::paused() {
    std::lock_guard lock(m_mu);
    return m_paused;
}

PrintLock& printLock() {
    static PrintLock lock;
    return lock;
}

bool workPaused() { return printLock().paused(); }

void pauseWork() { printLock().pause(); }

void resumeWork() { printLock().resume(); }

}  // namespace printers
