// The tray menu and the taskbar menu model: status lines from the document,
// "Открыть окно", the chat items and the show-mode submenu.
#include <algorithm>

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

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
    // A change of shape that waited for the menu to close: after the close, so
    // the item the seller clicked is still there to run.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        if (m_menuStale) QTimer::singleShot(0, this, [this] { fillMenu(m_lines); });
    });
    fillMenu({"Tolvane"});
}

// Documents come about once a second: the open menu keeps its items (and the
// seller's highlight and submenu); texts change in place, and a change in the
// number of items waits until the menu is closed.
void ZTController::fillMenu(const QStringList& lines) {
    m_lines = lines;
    if (menuShapeFits()) return refreshMenu();
    if (m_menu->isVisible()) {
        m_menuStale = true;
        return;
    }
    rebuildMenu();
}

bool ZTController::menuShapeFits() const {
    return m_menuLines.size() == m_lines.size() && m_menuChat == m_chatOn &&
           std::all_of(m_menuLines.begin(), m_menuLines.end(), [](const QPointer<QAction>& a) { return a; });
}

void ZTController::refreshMenu() {
    for (qsizetype i = 0; i < m_lines.size(); ++i) m_menuLines[i]->setText(m_lines[i]);
    if (m_chatItem) m_chatItem->setText(chatTitle());
    if (m_showMenu)
        for (QAction* action : m_showMenu->actions()) action->setChecked(action->data().toInt() == m_show);
}

void ZTController::rebuildMenu() {
    m_menuStale = false;
    if (m_showMenu) delete m_showMenu;
    m_menu->clear();
    m_menuLines.clear();
    addLines(m_lines, m_menu);
    m_menuChat = m_chatOn;
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction("Выход", this, &ZTController::quit);
    quit->setShortcut(QKeySequence::Quit);
}

QString ZTController::chatTitle() const {
    return m_unread < 1 ? "Чат с Tolvane" : "Чат с Tolvane — новый ответ";
}

void ZTController::addLines(const QStringList& lines, QMenu* to) {
    const bool tray = to == m_menu;
    for (const QString& line : lines) {
        QAction* action = to->addAction(line);
        action->setEnabled(false);
        if (tray) m_menuLines << action;
    }
    to->addSeparator();
    to->addAction("Открыть окно", this, &ZTController::showWindow);
    if (m_chatOn) {
        QAction* chat = to->addAction(chatTitle(), this, &ZTController::openChat);
        if (tray) m_chatItem = chat;
        to->addAction("Мои данные", this, &ZTController::openProfile);
    }
    QMenu* showMenu = showItem(to);
    if (tray) m_showMenu = showMenu;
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
