// The controller's support side: the chat and profile pages, the unread
// count's notification and the notices, and what a click on one does.
#include <QSystemTrayIcon>

#include "native/qt/controller.h"
#include "native/qt/host.h"
#include "native/qt/notifier.h"
#include "native/qt/web_rules.h"
#include "native/qt/web_windows.h"

namespace ztqt {

void ZTController::buildSupport() {
    m_web = makeWebWindows(m_options.offscreen);
    m_notifier =
        std::make_unique<Notifier>(m_options.busAddress, [this](const QString& title, const QString& body) {
            return m_options.trayMessage ? m_options.trayMessage(title, body) : trayMessage(title, body);
        });
    connect(m_notifier.get(), &Notifier::clicked, this, &ZTController::noticeClicked);
    connect(m_tray, &QSystemTrayIcon::messageClicked, m_notifier.get(), &Notifier::trayClicked);
}

bool ZTController::trayMessage(const QString& title, const QString& body) {
    if (!trayAvailable() || !m_tray->isVisible()) return false;
    m_tray->showMessage(title, body);
    return true;
}

void ZTController::openWeb(int page, const QString& url, const QString& title) {
    QUrl parsed(url);
    if (!pageUrlAllowed(parsed)) {
        logLine("страница не открыта: " + url.left(200).toStdString());
        return;
    }
    m_web->open(page, parsed, title, !m_options.offscreen);
    if (page == 0) askNotify();
}

// Nothing here asks the seller: a desktop shows what its notification service
// allows, so the first ask only looks for that service.
void ZTController::askNotify() {
    if (m_options.offscreen || m_askedNotify || !m_options.bundled) return;
    m_askedNotify = true;
    m_notifier->serviceThere();
}

void ZTController::chatArrived(int unread) {
    m_unread = unread;
    fillMenu(m_lines);
    showUnread();
    if (m_options.offscreen || !m_options.bundled || m_web->chatActive()) return;
    m_notifier->chat();
}

void ZTController::noticeTitle(const QString& title, const QString& text, const QString& link) {
    if (m_options.offscreen || !m_options.bundled) {
        m_lastNotice = QString("%1 — %2 (%3)").arg(title, text, link);
        return;
    }
    m_askedNotify = true;
    m_notifier->notice(title, text, link);
}

void ZTController::noticeClicked(const QString& kind, const QString& link) {
    if (kind != "notice") {
        go().open_chat();
    } else if (pageUrlAllowed(QUrl(link))) {
        openLink(QUrl(link));
    } else {
        showWindow();
    }
}

}  // namespace ztqt
