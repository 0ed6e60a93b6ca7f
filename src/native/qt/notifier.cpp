#include "native/qt/notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "native/qt/host.h"

namespace ztqt {

namespace {

const QString kService = "org.freedesktop.Notifications";
const QString kPath = "/org/freedesktop/Notifications";
const QString kInterface = "org.freedesktop.Notifications";
// A notification server that does not answer must not hold up the window.
constexpr int kCallTimeoutMs = 3000;

QDBusConnection connectBus(const QString& address, const QString& name) {
    if (address.isEmpty()) return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(address, name);
}

QString uniqueName() {
    static int made = 0;
    return QString("tolvane-notify-%1").arg(++made);
}

}  // namespace

QString escapeMarkup(const QString& text) {
    QString out = text;
    out.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    return out;
}

// The bus is reached only when a notification is due, so a run that never
// notifies (the off-screen mode, a copy outside Tolvane.app) never touches it.
Notifier::Notifier(const QString& busAddress, TrayMessage trayMessage)
    : m_busAddress(busAddress), m_bus(QString()), m_trayMessage(std::move(trayMessage)) {}

Notifier::~Notifier() {
    // Here, while this object is whole: left to its destruction, the bus's
    // own thread undoes the connections later, on an object that is gone.
    if (m_there) {
        m_bus.disconnect(kService, kPath, kInterface, "ActionInvoked", this,
                         SLOT(actionInvoked(uint, QString)));
        m_bus.disconnect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(closed(uint, uint)));
    }
    if (!m_connectionName.isEmpty()) {
        // QtDBus keeps a link from our destroyed() to the connection; closed,
        // the connection goes on the bus's thread, which would follow that
        // link into this object while the rest of it is being destroyed here.
        disconnect(this, &QObject::destroyed, nullptr, nullptr);
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

bool Notifier::serviceThere() {
    if (m_checked) return m_there;
    m_checked = true;
    if (!m_busAddress.isEmpty()) m_connectionName = uniqueName();
    m_bus = connectBus(m_busAddress, m_connectionName);
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(kService)) return false;
    m_there = true;
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities");
    QDBusMessage answer = m_bus.call(ask, QDBus::Block, kCallTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
        m_markup = answer.arguments().first().toStringList().contains("body-markup");
    m_bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(closed(uint, uint)));
    return true;
}

void Notifier::chat() { post({"chat", {}}, "Tolvane", "Новый ответ в чате."); }

// The chat has one notification: a newer answer replaces it, so it waits for
// the id of the one on its way rather than showing a second.
void Notifier::sendChat() {
    if (m_chatSending) {
        m_chatAgain = true;
        return;
    }
    m_chatSending = true;
    notify({"chat", {}}, "Tolvane", "Новый ответ в чате.", m_chatId);
}

void Notifier::notice(const QString& title, const QString& body, const QString& link) {
    post({"notice", link}, title, body);
}

void Notifier::post(const NoticeKind& kind, const QString& title, const QString& body) {
    if (serviceThere()) {
        if (kind.kind == "chat")
            sendChat();
        else
            notify(kind, title, body, 0);
    } else if (m_trayMessage && m_trayMessage(title, body)) {
        m_trayShown = kind;
    } else {
        logLine("уведомление не показано, его некуда вывести: " + title.toStdString());
    }
}

void Notifier::notify(const NoticeKind& kind, const QString& title, const QString& body, uint replaces) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    QVariantMap hints{{"desktop-entry", QString("tolvane")}};
    call << QString("Tolvane") << replaces << QString("tolvane") << title
         << (m_markup ? escapeMarkup(body) : body) << QStringList{"default", "Открыть"} << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, kind](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) logLine("уведомление не показано: " + reply.error().message().toStdString());
        taken(kind, reply.isError() ? 0 : reply.value());
    });
}

void Notifier::taken(const NoticeKind& kind, uint id) {
    if (id != 0) m_shown[id] = kind;
    if (kind.kind == "chat") {
        m_chatId = id;
        m_chatSending = false;
        if (m_chatAgain) {
            m_chatAgain = false;
            sendChat();
        }
    }
    if (id != 0) emit posted(id);
}

void Notifier::trayClicked() {
    if (!m_trayShown.kind.isEmpty()) emit clicked(m_trayShown.kind, m_trayShown.link);
}

void Notifier::actionInvoked(uint id, const QString&) {
    auto found = m_shown.find(id);
    if (found != m_shown.end()) emit clicked(found->second.kind, found->second.link);
}

void Notifier::closed(uint id, uint) {
    m_shown.erase(id);
    if (id == m_chatId) m_chatId = 0;
}

}  // namespace ztqt
