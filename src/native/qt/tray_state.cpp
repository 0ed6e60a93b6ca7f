// The tray icon's state: a warning mark and a tooltip that say what is wrong
// while the window is hidden, and the trace of the last printed label in the
// tooltip and the paired window.
#include <QLabel>
#include <QSystemTrayIcon>

#include "native/qt/controller.h"
#include "native/qt/doc_read.h"
#include "native/qt/layout.h"
#include "native/qt/menu_icon.h"
#include "native/qt/tray_badge.h"

namespace ztqt {

void ZTController::applyLastPrint(const base::Json& doc) {
    const QString lastPrint = text(doc, "lastPrint");
    setWrappedText(m_ui.lastPrint, lastPrint);
    m_ui.lastPrint->setVisible(!lastPrint.isEmpty());
}

void ZTController::noteTray(const base::Json& doc) {
    const QString lastPrint = text(doc, "lastPrint");
    QStringList tip{"Tolvane"};
    for (const QString& line : {text(doc, "warning"), lastPrint})
        if (!line.isEmpty()) tip << line;
    m_tray->setToolTip(tip.join('\n'));
    const QString warning = text(doc, "warning");
    if (warning == m_warning) return;
    m_warning = warning;
    refreshTrayIcon();
}

void ZTController::refreshTrayIcon() {
    QIcon icon = badgedIcon(menuIcon(), m_badge);
    m_tray->setIcon(m_warning.isEmpty() ? icon : warnedIcon(icon));
}

}  // namespace ztqt
