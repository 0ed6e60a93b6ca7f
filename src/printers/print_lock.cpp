#include "printers/print_lock.h"

#include <atomic>

namespace printers {
namespace {

std::atomic<bool> g_paused{false};

}  // namespace

std::mutex& printLock() {
    static std::mutex mu;
    return mu;
}

bool workPaused() { return g_paused.load(); }

void pauseWork() {
    g_paused = true;
    printLock().lock();
}

void resumeWork() {
    printLock().unlock();
    g_paused = false;
}

}  // namespace printers
