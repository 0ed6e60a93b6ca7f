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

NotifyServer::NotifyServer(const QString& busAddress, QStringList capabilities)
    : m_service(new NotifyService(std::move(capabilities))),
      m_bus(QDBusConnection::connectToBus(busAddress, "test-notify-server")) {
    m_thread.start();
    m_service->moveToThread(&m_thread);
    // Registered from its own thread, where QtDBus makes the object's helpers.
    QMetaObject::invokeMethod(
        m_service,
        [this] {
            m_registered =
                m_bus.registerObject("/org/freedesktop/Notifications", m_service,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                m_bus.registerService("org.freedesktop.Notifications");
        },
        Qt::BlockingQueuedConnection);
}

NotifyServer::~NotifyServer() {
    QMetaObject::invokeMethod(
        m_service,
        [this] {
            m_bus.unregisterObject("/org/freedesktop/Notifications");
            delete m_service;
        },
        Qt::BlockingQueuedConnection);
    QDBusConnection::disconnectFromBus("test-notify-server");
    m_thread.quit();
    m_thread.wait();
}

void NotifyServer::click(uint id) {
    QMetaObject::invokeMethod(m_service,
                              [service = m_service, id] { emit service->ActionInvoked(id, "default"); });
}

void NotifyServer::close(uint id) {
    QMetaObject::invokeMethod(m_service,
                              [service = m_service, id] { emit service->NotificationClosed(id, 2); });
}

}  // namespace ztqt::test
