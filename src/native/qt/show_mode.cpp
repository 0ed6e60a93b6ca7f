// Show modes: the tray icon stands for the menu-bar item and the taskbar
// entry for the Dock icon ("regular" = the window has a taskbar entry,
// "accessory" = it is a tool window without one).
#include <QComboBox>
#include <QSystemTrayIcon>
#include <QTimer>

#include "native/qt/controller.h"
#include "native/qt/drop_view.h"
#include "native/qt/host.h"

namespace ztqt {

bool ZTController::trayAvailable() const {
    return m_options.trayAvailable ? m_options.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

// Without a tray, a mode without the taskbar entry would leave the agent
// with no way back to its window, so the entry stays.
bool ZTController::regularFor(int show) const {
    if (show != 1) return true;
    if (trayAvailable()) return false;
    if (!m_trayMendLogged) {
        logLine(
            "значок: в этом сеансе нет области значков (трея), окно остаётся на панели "
            "задач, иначе до него не добраться");
        m_trayMendLogged = true;
    }
    return true;
}

void ZTController::setPolicy(bool regular) {
    m_policyRegular = regular;
    QWidget* window = m_ui.window;
    // A window built later takes the policy in force.
    if (!window) return;
    bool visible = window->isVisible();
    Qt::WindowFlags flags = regular ? Qt::Window : Qt::Tool;
    if ((window->windowFlags() & Qt::WindowType_Mask) == flags) return;
    window->setWindowFlags(flags);
    // Changing the flags takes the window down; it stays where it was.
    if (visible) window->show();
}

bool ZTController::itemShown() const { return trayAvailable() ? m_tray->isVisible() : m_itemVisible; }

// Shown even while no tray runs: Qt puts the icon in a tray that starts
// later, as a panel can after an agent started at login.
void ZTController::setItemVisible(bool visible) {
    m_itemVisible = visible;
    m_tray->setVisible(visible);
}

void ZTController::chooseShow(int index) {
    if (index < 0 || index > 2) return;
    m_show = index;
    if (m_ui.window) m_ui.showPopup->setCurrentIndex(index);
    fillMenu(m_lines);
    applyShow();
    go().show_mode(index);
}

void ZTController::applyShow() {
    if (m_handoff) return;
    m_wantItem = m_show != 2;
    m_wantDock = m_show != 1;
    if (m_options.offscreen) return;
    setItemVisible(m_show != 2);
    bool regular = regularFor(m_show);
    if (regular == m_policyRegular) return;
    bool wasVisible = m_ui.window && m_ui.window->isVisible();
    setPolicy(regular);
    if (!wasVisible) return;
    QTimer::singleShot(200, this, [this] { bringWindowForward(); });
}

}  // namespace ztqt
