// The agent's notifications: org.freedesktop.Notifications on the session
// bus, else the tray icon's message, else a line in the log. A click comes
// back as clicked(kind, link). Main thread only.
#pragma once

#include <functional>
#include <map>

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace ztqt {

struct NoticeKind {
    QString kind;
    QString link;
};

// Shows a message on the tray icon; false where there is no tray to show it.
using TrayMessage = std::function<bool(const QString& title, const QString& body)>;

class Notifier : public QObject {
    Q_OBJECT

public:
    // An empty address means the session bus.
    Notifier(const QString& busAddress, TrayMessage trayMessage);
    ~Notifier() override;

    // Once per run: whether the notification service has an owner on the bus.
    bool serviceThere();
    // "Новый ответ в чате.", in place of the chat notification still shown.
    void chat();
    void notice(const QString& title, const QString& body, const QString& link);
    // The seller clicked the last message of the tray icon.
    void trayClicked();

signals:
    void clicked(const QString& kind, const QString& link);
    // The service took a notification under this id.
    void posted(uint id);

private slots:
    void actionInvoked(uint id, const QString& action);
    void closed(uint id, uint reason);

private:
    void post(const NoticeKind& kind, const QString& title, const QString& body);
    void notify(const NoticeKind& kind, const QString& title, const QString& body, uint replaces);
    void sendChat();
    void taken(const NoticeKind& kind, uint id);

    QString m_busAddress;
    // Set only for a bus of our own, which is ours to close.
    QString m_connectionName;
    QDBusConnection m_bus;
    TrayMessage m_trayMessage;
    bool m_checked = false;
    bool m_there = false;
    bool m_markup = false;
    uint m_chatId = 0;
    // A chat answer that came while the last one's id was still on its way.
    bool m_chatSending = false;
    bool m_chatAgain = false;
    std::map<uint, NoticeKind> m_shown;
    NoticeKind m_trayShown;
};

// Plain text for a server that reads the body as markup.
QString escapeMarkup(const QString& text);

}  // namespace ztqt
