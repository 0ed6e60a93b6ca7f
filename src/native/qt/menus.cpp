// The tray menu and the taskbar menu model: status lines from the document,
// "Открыть окно", the chat items and the show-mode submenu.
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include "native/qt/controller.h"
#include "native/qt/menu_icon.h"
#include "native/qt/tray_badge.h"

namespace ztqt {

void ZTController::buildMenu() {
    m_menu = new QMenu();
    m_tray = new QSystemTrayIcon(menuIcon(), this);
    m_tray->setToolTip("Tolvane");
    m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) reopen();
    });
    fillMenu({"Tolvane"});
}

void ZTController::fillMenu(const QStringList& lines) {
    m_lines = lines;
    if (m_showMenu) delete m_showMenu;
    m_menu->clear();
    addLines(lines, m_menu);
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction("Выход", this, &ZTController::quit);
    quit->setShortcut(QKeySequence::Quit);
}

void ZTController::addLines(const QStringList& lines, QMenu* to) {
    for (const QString& line : lines) to->addAction(line)->setEnabled(false);
    to->addSeparator();
    to->addAction("Открыть окно", this, &ZTController::showWindow);
    if (m_chatOn) {
        to->addAction(m_unread < 1 ? "Чат с Tolvane" : "Чат с Tolvane — новый ответ", this,
                      &ZTController::openChat);
        to->addAction("Мои данные", this, &ZTController::openProfile);
    }
    QMenu* showMenu = showItem(to);
    if (to == m_menu) m_showMenu = showMenu;
}

QMenu* ZTController::showItem(QMenu* parent) {
    QMenu* submenu = parent->addMenu("Значок");
    const QStringList titles = showModeTitles();
    for (int index = 0; index < titles.size(); ++index) {
        QAction* action = submenu->addAction(titles[index]);
        action->setData(index);
        action->setCheckable(true);
        action->setChecked(index == m_show);
        connect(action, &QAction::triggered, this, [this, index] { chooseShow(index); });
    }
    return submenu;
}

std::unique_ptr<QMenu> ZTController::dockMenu() {
    auto menu = std::make_unique<QMenu>();
    addLines(m_lines, menu.get());
    return menu;
}

// The tray shows the count on its icon; the Dock badge and the menu-bar
// title have no equal here and are kept as a model that the snapshot reports.
void ZTController::showUnread() {
    m_badge = m_unread > 0 ? QString::number(m_unread) : QString();
    m_itemTitle = m_badge.isEmpty() ? QString() : " " + m_badge;
    refreshTrayIcon();
}

}  // namespace ztqt
