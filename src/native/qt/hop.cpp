#include "native/qt/hop.h"

#include <mutex>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace ztqt {

namespace {

std::mutex hopMutex;
QObject* hopTarget = nullptr;

}  // namespace

bool hop(std::function<void()> work) {
    std::lock_guard lock(hopMutex);
    if (!hopTarget) return false;
    // Posted events to one receiver are delivered in posting order.
    QMetaObject::invokeMethod(hopTarget, std::move(work), Qt::QueuedConnection);
    return true;
}

bool onMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void startHops() {
    std::lock_guard lock(hopMutex);
    if (!hopTarget) hopTarget = new QObject();
}

void stopHops() {
    QObject* target;
    {
        std::lock_guard lock(hopMutex);
        target = hopTarget;
        hopTarget = nullptr;
    }
    // Deleting the receiver discards its pending work, which releases
    // anybody waiting on it (zt_open_url).
    delete target;
}

}  // namespace ztqt
