// The main menu in a menu bar above the content: the application menu,
// "Правка" and "Окно". A desktop without a tray (GNOME's default) has no
// other way to quit or to see the version. Items the platform cannot do
// (hiding the other applications, showing them all) are left out.
#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "native/qt/controller.h"
#include "native/qt/drop_view.h"
#include "native/qt/menu_icon.h"

namespace ztqt {

namespace {

QLineEdit* focusedField() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

// The edit items act on the text field that has the focus, as the first
// responder of the other platform would.
void addEditItem(QMenu* menu, const QString& title, QKeySequence key, std::function<void(QLineEdit*)> act) {
    QAction* action = menu->addAction(title, [act = std::move(act)] {
        if (QLineEdit* field = focusedField()) act(field);
    });
    action->setShortcut(key);
}

void enableEditItems(QMenu* menu) {
    bool field = focusedField() != nullptr;
    for (QAction* action : menu->actions()) action->setEnabled(field);
}

}  // namespace

void ZTController::buildMainMenu() {
    m_ui.menuBar = new QMenuBar(m_ui.window);
    QMenu* application = m_ui.menuBar->addMenu("Tolvane");
    application->addAction("О программе Tolvane", this, &ZTController::about);
    application->addSeparator();
    application->addAction("Скрыть Tolvane", m_ui.window, &QWidget::hide)->setShortcut(Qt::CTRL | Qt::Key_H);
    application->addSeparator();
    application->addAction("Завершить Tolvane", this, &ZTController::quit)->setShortcut(Qt::CTRL | Qt::Key_Q);

    QMenu* edit = m_ui.menuBar->addMenu("Правка");
    addEditItem(edit, "Вырезать", Qt::CTRL | Qt::Key_X, [](QLineEdit* field) { field->cut(); });
    addEditItem(edit, "Скопировать", Qt::CTRL | Qt::Key_C, [](QLineEdit* field) { field->copy(); });
    addEditItem(edit, "Вставить", Qt::CTRL | Qt::Key_V, [](QLineEdit* field) { field->paste(); });
    addEditItem(edit, "Выбрать все", Qt::CTRL | Qt::Key_A, [](QLineEdit* field) { field->selectAll(); });
    connect(edit, &QMenu::aboutToShow, edit, [edit] { enableEditItems(edit); });

    QMenu* window = m_ui.menuBar->addMenu("Окно");
    window->addAction("Свернуть", m_ui.window, &QWidget::showMinimized)->setShortcut(Qt::CTRL | Qt::Key_M);
    window->addAction("Закрыть", m_ui.window, &QWidget::close)->setShortcut(Qt::CTRL | Qt::Key_W);
}

void ZTController::about() {
    auto* box = new QMessageBox(m_ui.window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle("О программе Tolvane");
    box->setIconPixmap(appIcon().pixmap(64, 64));
    box->setText(QString("Tolvane, версия %1").arg(TOLVANE_VERSION));
    box->setInformativeText(
        "Программа распространяется по лицензии GNU Affero General Public License версии 3 или "
        "более поздней (AGPL-3.0-or-later).");
    box->setStandardButtons(QMessageBox::Ok);
    m_ui.window->activateWindow();
    box->open();
}

void ZTController::quit() {
    if (m_options.quit)
        m_options.quit();
    else
        QCoreApplication::quit();
}

}  // namespace ztqt
