#include "native/qt/hop.h"

#include <deque>
#include <mutex>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace ztqt {

namespace {

// The work waits here, not in Qt's event queue: handed over under our own
// lock, it reaches the main thread by a lock the thread sanitizer sees too.
// Each wake-up carries no data and runs the oldest work waiting.
class HopTarget : public QObject {
    Q_OBJECT

public slots:
    void runNext();
};

std::mutex hopMutex;
HopTarget* hopTarget = nullptr;
std::deque<std::function<void()>> hopQueue;

void HopTarget::runNext() {
    std::function<void()> work;
    {
        std::lock_guard lock(hopMutex);
        if (hopQueue.empty()) return;
        work = std::move(hopQueue.front());
        hopQueue.pop_front();
    }
    work();
}

}  // namespace

bool hop(std::function<void()> work) {
    std::lock_guard lock(hopMutex);
    if (!hopTarget) return false;
    hopQueue.push_back(std::move(work));
    QMetaObject::invokeMethod(hopTarget, "runNext", Qt::QueuedConnection);
    return true;
}

bool onMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void startHops() {
    std::lock_guard lock(hopMutex);
    if (!hopTarget) hopTarget = new HopTarget();
}

void stopHops() {
    HopTarget* target;
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(hopMutex);
        target = hopTarget;
        hopTarget = nullptr;
        dropped.swap(hopQueue);
    }
    // Dropping the work not yet run releases anybody waiting on it
    // (zt_open_url); it goes outside the lock, as its owners may hop again.
    delete target;
    dropped.clear();
}

}  // namespace ztqt

#include "hop.moc"
