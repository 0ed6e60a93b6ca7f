#include "native/qt/notify_server.h"

namespace ztqt::test {

std::vector<NotifyCall> NotifyService::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

uint NotifyService::Notify(const QString& app, uint replaces, const QString&, const QString& summary,
                           const QString& body, const QStringList& actions, const QVariantMap&, int) {
    std::lock_guard lock(m_mutex);
    uint id = replaces != 0 ? replaces : ++m_lastId;
    m_calls.push_back({app, replaces, summary, body, actions, id});
    return id;
}

namespace {

const QString kConnection = "test-notify-server";
const QString kPath = "/org/freedesktop/Notifications";

}  // namespace

void NotifyService::attach() {
    QDBusConnection bus(kConnection);
    m_attached.set_value(
        bus.registerObject(kPath, this,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        bus.registerService("org.freedesktop.Notifications"));
}

void NotifyService::detach() {
    QDBusConnection(kConnection).unregisterObject(kPath);
    m_detached.set_value();
}

// The service's thread is reached by requests named with their arguments
// copied by Qt, and answers through futures: what each side did before is
// then the other's to read.
NotifyServer::NotifyServer(const QString& busAddress, QStringList capabilities)
    : m_service(new NotifyService(std::move(capabilities))),
      m_bus(QDBusConnection::connectToBus(busAddress, kConnection)) {
    std::future<bool> attached = m_service->attached();
    m_thread.start();
    m_service->moveToThread(&m_thread);
    // Registered from its own thread, where QtDBus makes the object's helpers.
    QMetaObject::invokeMethod(m_service, "attach", Qt::QueuedConnection);
    m_registered = attached.get();
}

NotifyServer::~NotifyServer() {
    std::future<void> detached = m_service->detached();
    QMetaObject::invokeMethod(m_service, "detach", Qt::QueuedConnection);
    detached.wait();
    QDBusConnection::disconnectFromBus(kConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_service;
}

void NotifyServer::click(uint id) {
    QMetaObject::invokeMethod(m_service, "click", Qt::QueuedConnection, Q_ARG(uint, id));
}

void NotifyServer::close(uint id) {
    QMetaObject::invokeMethod(m_service, "close", Qt::QueuedConnection, Q_ARG(uint, id));
}

}  // namespace ztqt::test
