// The main menu in a menu bar above the content: the application menu,
// "Правка", "Окно" and "Справка". A desktop without a tray (GNOME's default)
// has no other way to quit or to see the version. Items the platform cannot
// do (hiding the other applications, showing them all) are left out, and
// "Правка" shows only while a section with a text field does.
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
    application->addAction("Удалить Tolvane…", this, &ZTController::uninstall);
    application->addSeparator();
    application->addAction("Скрыть Tolvane", m_ui.window, &QWidget::hide)->setShortcut(Qt::CTRL | Qt::Key_H);
    application->addSeparator();
    application->addAction("Завершить Tolvane", this, &ZTController::quit)->setShortcut(Qt::CTRL | Qt::Key_Q);

    QMenu* edit = m_ui.menuBar->addMenu("Правка");
    m_editMenu = edit;
    addEditItem(edit, "Вырезать", Qt::CTRL | Qt::Key_X, [](QLineEdit* field) { field->cut(); });
    addEditItem(edit, "Скопировать", Qt::CTRL | Qt::Key_C, [](QLineEdit* field) { field->copy(); });
    addEditItem(edit, "Вставить", Qt::CTRL | Qt::Key_V, [](QLineEdit* field) { field->paste(); });
    addEditItem(edit, "Выделить всё", Qt::CTRL | Qt::Key_A, [](QLineEdit* field) { field->selectAll(); });
    connect(edit, &QMenu::aboutToShow, edit, [edit] { enableEditItems(edit); });

    QMenu* window = m_ui.menuBar->addMenu("Окно");
    window->addAction("Свернуть", m_ui.window, &QWidget::showMinimized)->setShortcut(Qt::CTRL | Qt::Key_M);
    window->addAction("Закрыть", m_ui.window, &QWidget::close)->setShortcut(Qt::CTRL | Qt::Key_W);

    QMenu* help = m_ui.menuBar->addMenu("Справка");
    help->addAction("Справка Tolvane", this, &ZTController::sellerHelp)
        ->setShortcut(QKeySequence::HelpContents);
    help->addAction("О программе Tolvane", this, &ZTController::about);
}

// The paired view has no text field: cutting or pasting could never apply there.
void ZTController::showEditMenu(bool textFields) { m_editMenu->menuAction()->setVisible(textFields); }

void ZTController::sellerHelp() {
    auto* box = new QMessageBox(m_ui.window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("sellerHelp");
    box->setWindowTitle("Справка Tolvane");
    box->setIconPixmap(appIcon().pixmap(64, 64));
    box->setText("Tolvane печатает этикетки на термопринтере рядом с компьютером.");
    box->setInformativeText(
        "Без привязки: перетащите PDF, PNG, JPEG, TSPL или ZPL файл в окно или откройте его через «Открыть с "
        "помощью» — этикетка напечатается на выбранном принтере, интернет не нужен.\n\n"
        "Привязка: нажмите «Подключить Norvessa» и введите одноразовый код из приложения "
        "(вкладка «Принтер», кнопка «Получить код»). После этого этикетки из веб-приложения печатаются сами, "
        "каждая один раз; окно можно закрыть — Tolvane работает в трее и запускается при входе в систему.\n\n"
        "Если этикетка не печатается, нажмите «Помочь с печатью»: Tolvane проверит принтер и скажет, что "
        "сделать, а разбор отправит в поддержку.\n\n"
        "Удалить Tolvane: меню «Tolvane» → «Удалить Tolvane…».");
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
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
