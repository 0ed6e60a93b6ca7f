/*
 * Checks the backup block of the main window from both sides. Documents go in through apply(), and
 * the labels and the button must follow them; a click on the button opens a modal folder dialog,
 * and the chosen path must come out as one goBackupDir call. As the click does not return until
 * the dialog closes, the answer to the dialog is queued before each click.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// Tells the state of the widget and its parents below the window, so it holds even while the
// window itself is not on screen.
bool shown(QWidget* w) { return !w->isHidden() && w->isVisibleTo(w->window()); }

// Printers and sizes stay empty, so the backup member is all that differs between the cases.
base::Json withBackup(const base::Json& backup) {
    base::Json d = doc(R"({"paired": true, "printers": [], "sizes": []})");
    d["backup"] = backup;
    return d;
}

TEST(BackupBlock, FollowsTheDocument) {
    SessionScope s;
    auto& ui = s.controller().ui();
    // Eight repeats make the path wider than its label, which forces the cut checked below.
    const QString longDir = "Папка: ~/" + QString("очень-длинная-папка/").repeated(8) + "Копии";
    struct Case {
        const char* label;
        base::Json backup;
        bool shown, enabled;
    };
    const Case cases[] = {
        {"off", {{"on", false}}, false, true},
        {"on",
         {{"on", true},
          {"dir", longDir.toStdString()},
          {"status", "Последняя копия 07.03 в 03:15: b.zip."},
          {"busy", false}},
         true,
         true},
        {"busy", {{"on", true}, {"dir", "Папка: ~/Копии"}, {"status", ""}, {"busy", true}}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        s.controller().apply(withBackup(c.backup));
        EXPECT_EQ(shown(ui.backupView), c.shown);
        EXPECT_EQ(ui.backupButton->isEnabled(), c.enabled);
    }
    // The loop ended on the busy case, so the long path is applied again before its texts are
    // read.
    s.controller().apply(withBackup(cases[1].backup));
    EXPECT_EQ(ui.backupStatus->text(), "Последняя копия 07.03 в 03:15: b.zip.");
    EXPECT_EQ(ui.backupDir->toolTip(), longDir);
    // Cut in the middle: the start and the folder's own name stay readable.
    EXPECT_TRUE(ui.backupDir->text().startsWith("Папка: ~/"));
    EXPECT_TRUE(ui.backupDir->text().endsWith("Копии"));
    // U+2026 is the ellipsis that elidedText puts in place of the part it cuts out.
    EXPECT_TRUE(ui.backupDir->text().contains(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(ui.backupDir->font()).horizontalAdvance(ui.backupDir->text()),
              ui.backupDir->width());
}

// Answers the folder dialog once it is up: choose dir, or cancel when dir is
// empty; it opened in the folder opened.
void answerDialog(const QString& dir, const QString& opened) {
    // The timer fires inside the dialog's own event loop, which exec() runs while click() is still
    // waiting.
    QTimer::singleShot(0, [dir, opened] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Куда класть резервные копии Norvessa");
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Выбрать");
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        // The desktop's chooser where its theme offers one; off-screen there is none, and Qt's shows.
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // Canonical paths make the comparison hold when the temporary folder is reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(opened).canonicalPath());
        EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly)) << "new folders can be made";
        if (dir.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(dir);
        dialog->selectFile(dir);
        // accept() is protected in QFileDialog, but as a slot it can be invoked by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST(BackupBlock, ButtonAsksForAFolderAndHandsItOn) {
    SessionScope s;
    QTemporaryDir root;
    // Both folders must exist: the controller hands the dialog no starting folder for a path that
    // is not a directory.
    const QString chosen = root.path() + "/Копии", inForce = root.path() + "/Сейчас";
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(QDir().mkpath(inForce));
    s.controller().apply(withBackup(
        {{"on", true}, {"dir", ("Папка: " + inForce).toStdString()}, {"status", ""}, {"busy", false}}));

    answerDialog("", inForce);
    s.controller().ui().backupButton->click();
    EXPECT_TRUE(callsNamed("goBackupDir").empty());

    // A folder line under the home folder, as the block writes it.
    const QByteArray home = qgetenv("HOME");
    // QDir::homePath() follows HOME, so "~/Копии" now stands for the Копии folder under root, the
    // one in chosen.
    qputenv("HOME", root.path().toUtf8());
    s.controller().apply(
        withBackup({{"on", true}, {"dir", "Папка: ~/Копии"}, {"status", ""}, {"busy", false}}));
    answerDialog(chosen, chosen);
    s.controller().ui().backupButton->click();
    // Put back ahead of the assertions, since a failed ASSERT leaves the test at once and later
    // tests would inherit the changed home.
    qputenv("HOME", home);
    auto given = callsNamed("goBackupDir");
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].args, std::vector<std::string>{chosen.toStdString()});
}

}  // namespace
}  // namespace ztqt::test
