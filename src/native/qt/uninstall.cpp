// "Удалить Tolvane…": the uninstall command of this very program (autostart
// and menu entry), then the bundle and its update folder into the Trash, as
// the README's steps do; the settings folder stays, as the command says.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include "native/qt/controller.h"
#include "native/qt/drop_view.h"
#include "native/qt/host.h"

namespace ztqt {

namespace {

// The Tolvane.app folder around Contents/MacOS/Tolvane; empty outside a bundle.
QString bundleOf(const QString& program) {
    QDir folder = QFileInfo(program).canonicalFilePath().section('/', 0, -2);
    if (folder.dirName() != "MacOS" || !folder.cdUp() || folder.dirName() != "Contents" || !folder.cdUp())
        return {};
    return folder.absolutePath();
}

bool sellerAgrees(QWidget* window) {
    QMessageBox box(QMessageBox::Question, "Удалить Tolvane", "Удалить Tolvane с этого компьютера?",
                    QMessageBox::NoButton, window);
    box.setObjectName("uninstallAsk");
    box.setInformativeText(
        "Tolvane перестанет запускаться при входе в систему и пропадёт из меню программ, а сама программа "
        "уйдёт в Корзину. Этикетки из веб-приложения печататься не будут. Папка с настройками останется.");
    QPushButton* remove = box.addButton("Удалить", QMessageBox::DestructiveRole);
    box.setDefaultButton(box.addButton("Отмена", QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == remove;
}

void tell(QWidget* window, QMessageBox::Icon icon, const QString& text, const QString& more) {
    QMessageBox box(icon, "Удалить Tolvane", text, QMessageBox::Ok, window);
    box.setObjectName("uninstallDone");
    box.setInformativeText(more);
    box.exec();
}

}  // namespace

void ZTController::uninstall() {
    if (!sellerAgrees(m_ui.window)) return;
    const QString program =
        m_options.program.isEmpty() ? QCoreApplication::applicationFilePath() : m_options.program;
    QProcess command;
    command.start(program, {"uninstall"});
    bool done = command.waitForFinished(30000) && command.exitStatus() == QProcess::NormalExit &&
                command.exitCode() == 0;
    QString said = QString::fromUtf8(done ? command.readAllStandardOutput() : command.readAllStandardError());
    if (!done) {
        logLine("удаление: команда uninstall не прошла: " + said.trimmed().toStdString());
        tell(m_ui.window, QMessageBox::Warning, "Tolvane не удалился.", said.trimmed());
        return;
    }
    const QString bundle = bundleOf(program);
    QString where = "Программа осталась на месте: она запущена не из Tolvane.app.";
    if (!bundle.isEmpty()) {
        // Qt makes the Trash inside the data folder but not the folder itself;
        // without it the "Trash" would land in the working folder.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        const QString updates = QFileInfo(bundle).dir().filePath(".Tolvane-update");
        if (QFileInfo::exists(updates)) QFile::moveToTrash(updates);
        where = QFile::moveToTrash(bundle)
                    ? "Программа в Корзине."
                    : "Программу не удалось убрать в Корзину: удалите папку " + bundle + " сами.";
    }
    logLine("удаление: " + where.toStdString());
    tell(m_ui.window, QMessageBox::Information, "Tolvane удалён. " + where, said.trimmed());
    quit();
}

}  // namespace ztqt
