/*
 * Holds the main object of the agent's window side: it turns clicks, dropped files and start
 * options into calls to the core through go(). The menu is built with the controller, but the
 * window only when something first needs it, and it then catches up from the last document kept in
 * m_doc. launch() decides whether a window appears at start, and showWindow() is the path by which
 * it is shown and reported to the core. Handlers that read m_ui directly rely on the window having
 * been built.
 */
#include "native/qt/controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>

#include "core/build_settings.h"
#include "native/qt/drop_view.h"
#include "native/qt/host.h"
#include "native/qt/menu_icon.h"
#include "native/qt/notifier.h"
#include "native/qt/sections.h"
#include "native/qt/web_windows.h"
#include "native/qt/window_place.h"

namespace ztqt {

// The position is the show mode: 0 is both, 1 the tray only, 2 the taskbar only, as the tests of
// m_show against 2 and 1 have it.
QStringList showModeTitles() {
    return {"В трее и на панели задач", "Только в трее", "Только на панели задач"};
}

QStringList protocolTitles() { return {"Авто", "TSPL", "ZPL"}; }

namespace {

// A mode outside 0 to 2 falls back to 0, so 7 shows the agent in both places.
int knownShow(int show) { return show >= 0 && show <= 2 ? show : 0; }

}  // namespace

// The folder in force, from the backup line "Папка: ~/Копии"; empty when
// that names no folder there is.
QString ZTController::backupFolderShown() const {
    static const QString prefix = "Папка: ";
    if (!m_backupDir.startsWith(prefix)) return {};
    QString folder = m_backupDir.mid(prefix.size());
    // mid(1) drops just the tilde: with the home /home/u, "~/Копии" becomes "/home/u/Копии". A
    // form such as "~name" is left as it is.
    if (folder == "~" || folder.startsWith("~/")) folder = QDir::homePath() + folder.mid(1);
    return QFileInfo(folder).isDir() ? folder : QString();
}

namespace {

bool launchedAtLogin() {
    const char* marker = std::getenv(std::string(core::kLaunchedAtLoginEnv).c_str());
    return marker && std::string_view(marker) == "1";
}

}  // namespace

// options has been moved from by the time m_show is set, so m_show reads m_options, which must
// therefore be declared ahead of it.
ZTController::ZTController(ControllerOptions options)
    : m_options(std::move(options)), m_show(knownShow(m_options.show)) {
    m_wantItem = m_show != 2;
    m_wantDock = m_show != 1;
    m_policyRegular = !m_options.offscreen && regularFor(m_show);
    buildMenu();
    buildSupport();
}

// The window may never have been built; deleting a null pointer does nothing.
ZTController::~ZTController() {
    m_notifier.reset();
    m_web.reset();
    delete m_ui.window;
    delete m_menu;
}

// Not a plain getter: the first call builds the window.
const Widgets& ZTController::ui() {
    ensureWindow();
    return m_ui;
}

// Built from the last document, as if it had been applied all along.
void ZTController::ensureWindow() {
    if (m_ui.window) return;
    buildWindow();
    // Before the first document there is nothing to catch up on.
    if (!m_doc.is_object()) return;
    // The printers were noted when the document came, so a comparison would now find no change;
    // the refill is asked for outright because the new lists are still empty.
    applyWindow(m_doc, {.printers = true, .dropPrinters = m_dropKeySet});
}

void ZTController::buildWindow() {
    m_ui.window = new ZTDropView();
    m_ui.window->setWindowTitle("Tolvane");
    m_ui.window->setWindowIcon(appIcon());
    // The second argument separates the two ways in: 0 for files dropped on the window, 1 for
    // those that come through openFiles().
    m_ui.window->setOnDrop([](const QString& paths) {
        QByteArray text = paths.toUtf8();
        go().drop_files(text.constData(), 0);
    });
    buildMainMenu();
    buildContent();
    buildCommonViews(m_ui, this, m_show);
    buildPairView(m_ui, this);
    buildDropPanel(m_ui, this);
    buildMainView(m_ui, this);
    fitWindow();
    // Runs after all the views are in, so that their controls exist when the tab order is set.
    orderTabsAsShown(m_ui.content);
    setPolicy(m_policyRegular);
}

void ZTController::launch() {
    m_wantItem = m_show != 2;
    m_wantDock = m_show != 1;
    setItemVisible(!m_options.offscreen && m_wantItem);
    // A start from the autostart entry runs the agent without a window.
    if (launchedAtLogin()) {
        go().started();
        return;
    }
    // A window shown at start is built before the core starts: building it
    // holds the main thread a while, and the first documents must not wait
    // behind it while the first jobs already run.
    if (!m_options.quiet) ensureWindow();
    go().started();
    if (!m_options.quiet) showWindow();
}

// The core hears of the opening in off-screen mode too, where the window is built but not put on
// screen.
void ZTController::showWindow() {
    ensureWindow();
    if (!m_options.offscreen) bringWindowForward();
    go().window_opened();
}

void ZTController::bringWindowForward() {
    // Centred the first time only, so a window the seller has moved keeps its place.
    if (!m_placed) {
        centreOnPointerScreen(m_ui.window);
        m_placed = true;
    }
    m_ui.window->show();
    // show() alone does nothing for a window that is already visible behind others.
    m_ui.window->raise();
    m_ui.window->activateWindow();
}

void ZTController::reopen() {
    if (!m_handoff) showWindow();
}

// Empty paths are dropped and the rest joined by line breaks: "", "/a.pdf", "/b.pdf" go out as
// "/a.pdf" and "/b.pdf" on two lines. With none left the core is not called.
void ZTController::openFiles(const QStringList& paths) {
    QStringList kept;
    for (const QString& path : paths)
        if (!path.isEmpty()) kept << path;
    if (kept.isEmpty()) return;
    QByteArray text = kept.join('\n').toUtf8();
    go().drop_files(text.constData(), 1);
}

void ZTController::hideForHandoff() {
    // From here until unhideAfterHandoff() reopen() does nothing, so the hidden window is not
    // brought back that way.
    m_handoff = true;
    setItemVisible(false);
    // Tests the pointer instead of calling ui(), which would build a window just to hide it.
    if (m_ui.window) m_ui.window->hide();
    setPolicy(false);
}

void ZTController::unhideAfterHandoff() {
    m_handoff = false;
    applyShow();
}

void ZTController::pair() {
    QByteArray code = m_ui.codeField->text().toUtf8();
    go().pair(code.constData());
}

void ZTController::connectAccount() {
    go().pair_open(1);
    m_ui.codeField->setFocus();
}

void ZTController::back() { go().pair_open(0); }

void ZTController::printHere() {
    // The byte arrays are named so that the pointers from constData() stay valid through the call.
    // An id or size is empty when none is chosen.
    QByteArray id = selectedPrinter().toUtf8(), size = selectedSize().toUtf8();
    go().print_here(id.constData(), size.constData(), flipOn() ? 1 : 0);
}

void ZTController::testPrint() {
    QByteArray id = selectedPrinter().toUtf8(), size = selectedSize().toUtf8();
    go().test_print(id.constData(), size.constData(), flipOn() ? 1 : 0);
}

void ZTController::flipChanged() {
    QByteArray id = selectedPrinter().toUtf8();
    go().flip(id.constData(), flipOn() ? 1 : 0);
}

void ZTController::help() { go().help(); }
void ZTController::support() { go().support(); }
void ZTController::openChat() { go().open_chat(); }
void ZTController::openProfile() { go().open_profile(); }

// The desktop's own folder chooser where its platform theme or portal has
// one, Qt's otherwise; it opens in the folder in force.
void ZTController::chooseBackupDir() {
    if (!m_options.offscreen) bringWindowForward();
    QFileDialog dialog(m_ui.window, "Куда класть резервные копии Norvessa");
    dialog.setObjectName("backupDirDialog");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, "Выбрать");
    if (QString folder = backupFolderShown(); !folder.isEmpty()) dialog.setDirectory(folder);
    // exec() runs its own event loop until the dialog closes; a cancelled choice leaves the core
    // uncalled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QByteArray path = dialog.selectedFiles().first().toUtf8();
    if (!path.isEmpty()) go().backup_dir(path.constData());
}

// Goes by m_printerShown, not by the popup, so it also answers before the popup is filled. An
// index of -1, an entry that is no object or an id that is no string gives an empty text.
QString ZTController::selectedPrinter() const {
    if (m_printerShown < 0 || m_printerShown >= int(m_printers.size())) return {};
    const auto& entry = m_printers[size_t(m_printerShown)];
    auto id = entry.is_object() ? entry.find("id") : entry.end();
    if (!entry.is_object() || id == entry.end() || !id->is_string()) return {};
    return QString::fromStdString(id->get<std::string>());
}

QString ZTController::selectedSize() const {
    // Entry 0 is the "Выберите размер" prompt and -1 an empty list; neither is a size.
    if (m_ui.sizePopup->currentIndex() <= 0) return {};
    return m_ui.sizePopup->currentData().toString();
}

bool ZTController::flipOn() const { return m_ui.flipBox->isChecked(); }

}  // namespace ztqt
