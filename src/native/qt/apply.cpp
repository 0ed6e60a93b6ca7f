// apply(): the window state document into control states.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "native/qt/add_printer_dialog.h"
#include "native/qt/controller.h"
#include "native/qt/doc_read.h"
#include "native/qt/drop_view.h"
#include "native/qt/host.h"
#include "native/qt/layout.h"

namespace ztqt {

namespace {

constexpr const char* kPairedDropHint =
    "Файл этикетки, PDF или картинку, можно перетащить в это окно — Tolvane напечатает его на выбранном "
    "принтере.";

QString dumped(const base::Json& value) { return QString::fromStdString(value.dump()); }

void setElidedMiddle(QLabel* label, const QString& text) {
    QFontMetrics metrics(label->font());
    label->setText(metrics.elidedText(text, Qt::ElideMiddle, label->width()));
    label->setToolTip(text);
}

}  // namespace

void ZTController::apply(const base::Json& doc) {
    m_doc = doc;
    const Refill refill = applyModel(doc);
    if (m_ui.window) applyWindow(doc, refill);
}

ZTController::Refill ZTController::applyModel(const base::Json& doc) {
    m_paired = flag(doc, "paired");
    fillMenu(texts(list(doc, "menu")));
    Refill refill;
    refill.dropPrinters = noteDropPrinters(table(doc, "drop"), !m_paired);
    refill.printers = notePrinters(doc);
    m_backupDir = text(table(doc, "backup"), "dir");
    noteChat(table(doc, "chat"));
    noteTray(doc);
    return refill;
}

void ZTController::applyWindow(const base::Json& doc, Refill refill) {
    setWrappedText(m_ui.note, text(doc, "note"));
    m_ui.mainView->setVisible(m_paired);
    showEditMenu(!m_paired);
    if (refill.dropPrinters) fillDropPrinters();
    applyDrop(table(doc, "drop"), !m_paired);
    bool busy = flag(doc, "busy");
    applyTexts(doc, busy);
    if (refill.printers) rebuildPopups(doc);
    applyPrinterControls(doc, busy);
    bool helpBusy = flag(doc, "helpBusy");
    m_ui.helpButton->setEnabled(!helpBusy);
    m_ui.dropHelp->setEnabled(!helpBusy);
    m_ui.addPrinterButton->setEnabled(!busy);
    m_ui.addPrinter->apply(doc);
    applyBackup(table(doc, "backup"));
    applyChat(table(doc, "chat"));
    applyLastPrint(doc);
    fitWindow();
}

void ZTController::applyTexts(const base::Json& doc, bool busy) {
    QString pairMsg = text(doc, "pairMsg");
    setWrappedText(m_ui.pairMsg, pairMsg);
    // Outside a check every line under the code field says what went wrong.
    setErrorTone(m_ui.pairMsg, !busy && !pairMsg.isEmpty());
    applyCodeField(text(doc, "code"), busy);
    setWrappedText(m_ui.conn, text(doc, "conn"));
    // With nothing to report, the line keeps the drop hint the unpaired panel had.
    QString msg = text(doc, "msg");
    bool hint = msg.isEmpty() && m_paired;
    setWrappedText(m_ui.msg, hint ? kPairedDropHint : msg);
    if (hint)
        setHintTone(m_ui.msg, true);
    else
        setErrorTone(m_ui.msg, flag(doc, "msgFail"));
    setErrorTone(m_ui.dropLine, flag(doc, "dropFail"));
}

// A disabled field gives its focus away; after a refused code the field has
// it back with the code selected, so the seller types the next one over it.
void ZTController::applyCodeField(const QString& code, bool busy) {
    QLineEdit* field = m_ui.codeField;
    if (busy && field->hasFocus()) m_codeFocusLost = true;
    m_ui.pairButton->setEnabled(!busy);
    field->setEnabled(!busy);
    if (!code.isEmpty()) field->setText(code);
    if (busy || !m_ui.pairView->isVisibleTo(m_ui.window)) return;
    if (!m_codeFocusLost && code.isEmpty()) return;
    m_codeFocusLost = false;
    field->setFocus();
    field->selectAll();
}

// The printer a drop goes to: the drop panel's selected entry.
static QString dropPrinterOf(const base::Json& doc) {
    const base::Json drop = table(doc, "drop");
    const base::Json printers = list(drop, "printers");
    int sel = integer(drop, "sel", -1);
    return sel >= 0 && sel < int(printers.size()) ? text(printers[size_t(sel)], "id") : QString();
}

// The drop's printer is part of the key: a list that no one picked from
// shows the printer a dropped file goes to. True when the list is to be
// filled again.
bool ZTController::notePrinters(const base::Json& doc) {
    QString dropPrinter = dropPrinterOf(doc);
    QString key = dumped(list(doc, "printers")) + "|" + dumped(list(doc, "sizes")) + "|" +
                  text(doc, "target") + "|" + dropPrinter;
    QString select = text(doc, "select");
    if (!m_paired) m_printerPick.clear();
    if (!select.isEmpty()) m_printerPick = select;
    if (key == m_printersKey && select.isEmpty()) return false;
    m_printersKey = key;
    m_printers = list(doc, "printers");
    const QString wanted = m_printerPick.isEmpty() ? dropPrinter : m_printerPick;
    int index = indexOfPrinter(wanted);
    if (index < 0) index = indexOfPrinter(text(doc, "target"));
    // Of several printers none is shown as chosen that a drop would not use.
    if (index < 0 && m_printers.size() == 1) index = 0;
    m_printerShown = index;
    if (m_paired) keepDropOnShownPrinter(dropPrinter);
    return true;
}

// The one printer there is shows as chosen; so that a dropped file goes
// where the list says, it becomes the drop's printer too.
void ZTController::keepDropOnShownPrinter(const QString& dropPrinter) {
    QString shown = selectedPrinter();
    if (shown.isEmpty() || shown == dropPrinter) return;
    QByteArray id = shown.toUtf8();
    go().drop_printer(id.constData(), 0);
}

void ZTController::rebuildPopups(const base::Json& doc) {
    QString previousSize = selectedSize();
    m_ui.printerPopup->clear();
    for (const auto& printer : m_printers) m_ui.printerPopup->addItem(text(printer, "name"));
    m_ui.sizePopup->clear();
    m_ui.sizePopup->addItem("Выберите размер");
    for (const auto& size : list(doc, "sizes")) m_ui.sizePopup->addItem(text(size, "t"), text(size, "v"));
    if (m_printers.empty()) return;
    m_ui.printerPopup->setCurrentIndex(m_printerShown);
    if (m_printerShown < 0) return;
    selectSize(previousSize);
    selectSize(text(m_printers[size_t(m_printerShown)], "size"));
    showFlip(m_printers[size_t(m_printerShown)]);
}

void ZTController::applyPrinterControls(const base::Json& doc, bool busy) {
    bool none = list(doc, "printers").empty();
    m_ui.printerPopup->setVisible(!none);
    m_ui.noPrinters->setVisible(none);
    m_ui.noPrinters->setText(none ? "не найден" : "");
    for (QWidget* control : {(QWidget*)m_ui.hereButton, (QWidget*)m_ui.testButton, (QWidget*)m_ui.flipBox})
        control->setEnabled(!none && !busy);
    m_ui.flipBox->setVisible(!none);
}

void ZTController::applyBackup(const base::Json& backup) {
    m_ui.backupView->setVisible(flag(backup, "on"));
    setElidedMiddle(m_ui.backupDir, m_backupDir);
    setWrappedText(m_ui.backupStatus, text(backup, "status"));
    m_ui.backupButton->setEnabled(!flag(backup, "busy"));
}

void ZTController::noteChat(const base::Json& chat) {
    bool on = flag(chat, "on");
    int unread = integer(chat, "unread");
    if (on == m_chatOn && unread == m_unread) return;
    m_chatOn = on;
    m_unread = unread;
    fillMenu(m_lines);
    showUnread();
}

void ZTController::applyChat(const base::Json& chat) {
    m_ui.chatRow->setVisible(flag(chat, "on"));
    setWrappedText(m_ui.chatLine, text(chat, "line"));
    setLabelColor(m_ui.chatLine, integer(chat, "unread") >= 1);
}

void ZTController::selectSize(const QString& key) {
    if (key.isEmpty()) return;
    int index = m_ui.sizePopup->findData(key);
    if (index >= 0) m_ui.sizePopup->setCurrentIndex(index);
}

void ZTController::showFlip(const base::Json& printer) { m_ui.flipBox->setChecked(flag(printer, "flip")); }

int ZTController::indexOfPrinter(const QString& id) const {
    if (id.isEmpty()) return -1;
    for (size_t i = 0; i < m_printers.size(); ++i)
        if (text(m_printers[i], "id") == id) return int(i);
    return -1;
}

void ZTController::printerChanged() {
    int index = m_ui.printerPopup->currentIndex();
    if (index < 0 || index >= int(m_printers.size())) return;
    m_printerShown = index;
    m_printerPick = selectedPrinter();
    // A dropped file goes to the printer the list shows.
    QByteArray id = m_printerPick.toUtf8();
    go().drop_printer(id.constData(), 1);
    const auto& printer = m_printers[size_t(index)];
    selectSize(text(printer, "size"));
    showFlip(printer);
}

}  // namespace ztqt
