// A notification service for tests: org.freedesktop.Notifications on a
// private bus, served from a thread of its own (so the agent's blocking calls
// from the main thread are answered), recording every Notify and clicking or
// closing a notification on request.
#pragma once

#include <future>
#include <mutex>
#include <vector>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace ztqt::test {

struct NotifyCall {
    QString app;
    uint replaces = 0;
    QString summary;
    QString body;
    QStringList actions;
    uint id = 0;
};

class NotifyService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotifyService(QStringList capabilities) : m_capabilities(std::move(capabilities)) {}
    std::vector<NotifyCall> calls() const;
    // Set on the service's thread, each once: the registration's result, and
    // that the service has left the bus.
    std::future<bool> attached() { return m_attached.get_future(); }
    std::future<void> detached() { return m_detached.get_future(); }

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    QStringList GetCapabilities() { return m_capabilities; }
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

    // The server's requests, run on the service's thread; not on the bus.
private slots:
    void attach();
    void detach();
    void click(uint id) { emit ActionInvoked(id, "default"); }
    void close(uint id) { emit NotificationClosed(id, 2); }

private:
    QStringList m_capabilities;
    std::promise<bool> m_attached;
    std::promise<void> m_detached;
    mutable std::mutex m_mutex;
    std::vector<NotifyCall> m_calls;
    uint m_lastId = 0;
};

class NotifyServer {
public:
    NotifyServer(const QString& busAddress, QStringList capabilities = {"actions", "body"});
    ~NotifyServer();
    bool registered() const { return m_registered; }
    std::vector<NotifyCall> calls() const { return m_service->calls(); }
    // As the seller would: a click on the notification's default action.
    void click(uint id);
    // The notification went away (expired, dismissed).
    void close(uint id);

private:
    QThread m_thread;
    NotifyService* m_service;
    QDBusConnection m_bus;
    bool m_registered = false;
};

}  // namespace ztqt::test
