// The drop panel's part of apply() and its control handlers.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

#include "native/qt/controller.h"
#include "native/qt/doc_read.h"
#include "native/qt/host.h"
#include "native/qt/layout.h"

namespace ztqt {

// The drop panel's printers as the callbacks see them; true when its list
// is to be filled again.
bool ZTController::noteDropPrinters(const base::Json& drop, bool unpaired) {
    if (!unpaired) return false;
    const base::Json printers = list(drop, "printers");
    const int sel = integer(drop, "sel", -1);
    QString key = QString::fromStdString(printers.dump()) + "|" + QString::number(sel);
    if (m_dropKeySet && key == m_dropKey) return false;
    m_dropKey = key;
    m_dropKeySet = true;
    m_dropPrinters = printers;
    m_dropSel = sel;
    m_dropIDs.clear();
    for (const auto& printer : printers) m_dropIDs << text(printer, "id");
    // The one printer there is needs no choosing: it is chosen for the seller.
    if (!(sel >= 0 && sel < int(printers.size())) && printers.size() == 1) chooseDropPrinter(0, false);
    return true;
}

void ZTController::applyDrop(const base::Json& drop, bool unpaired) {
    bool pairOpen = flag(drop, "pairOpen");
    m_ui.pairView->setVisible(pairOpen && unpaired);
    bool panel = !pairOpen && unpaired;
    m_ui.dropView->setVisible(panel);
    m_ui.connectRow->setVisible(panel);
    if (!unpaired) return;
    applyDropSettings(drop);
}

// From the list as last noted: a paired document leaves it as it was.
void ZTController::fillDropPrinters() {
    const base::Json& printers = m_dropPrinters;
    const int sel = m_dropSel;
    m_ui.dropPrinter->clear();
    for (const auto& printer : printers) m_ui.dropPrinter->addItem(text(printer, "title"));
    if (printers.empty()) {
        m_ui.dropPrinter->addItem("Принтеров не видно");
        auto* model = qobject_cast<QStandardItemModel*>(m_ui.dropPrinter->model());
        if (model) model->item(0)->setEnabled(false);
        return;
    }
    bool inRange = sel >= 0 && sel < int(printers.size());
    m_ui.dropPrinter->setCurrentIndex(inRange ? sel : printers.size() == 1 ? 0 : -1);
}

void ZTController::applyDropSettings(const base::Json& drop) {
    if (m_ui.dropSize->count() == 0) m_ui.dropSize->addItems(texts(list(drop, "sizes")));
    // Only typing not yet ended is the user's: once Return or leaving the box has
    // sent it, the box shows the size in force, so a refused size does not stay.
    QLineEdit* edit = m_ui.dropSize->lineEdit();
    QString size = text(drop, "size");
    if (!edit->isModified() && edit->text() != size) {
        m_ui.dropSize->setCurrentIndex(-1);
        m_ui.dropSize->setEditText(size);
    }
    m_ui.dropFlip->setChecked(flag(drop, "flip"));
    int proto = integer(drop, "proto");
    m_ui.dropProto->setCurrentIndex(proto >= 0 && proto < m_ui.dropProto->count() ? proto : -1);
    bool sizeOn = flag(drop, "sizeOn");
    m_ui.dropSize->setEnabled(sizeOn);
    m_ui.dropFlip->setEnabled(sizeOn);
    m_ui.dropProto->setEnabled(flag(drop, "protoOn"));
    setWrappedText(m_ui.dropLine, text(drop, "line"));
}

void ZTController::dropPrinterChanged(int index) { chooseDropPrinter(index, true); }

void ZTController::chooseDropPrinter(int index, bool bySeller) {
    if (index < 0 || index >= m_dropIDs.size()) return;
    QByteArray id = m_dropIDs[index].toUtf8();
    go().drop_printer(id.constData(), bySeller ? 1 : 0);
}

// Only an edit of the user ends in a callback: focus leaving an untouched box
// sends nothing.
void ZTController::dropSizeEdited() {
    QLineEdit* edit = m_ui.dropSize->lineEdit();
    if (!edit->isModified()) return;
    edit->setModified(false);
    QByteArray size = edit->text().toUtf8();
    go().drop_size(size.constData());
}

void ZTController::dropSizePicked(int index) {
    if (index < 0) return;
    QByteArray size = m_ui.dropSize->itemText(index).toUtf8();
    go().drop_size(size.constData());
}

void ZTController::dropFlipChanged() { go().drop_flip(m_ui.dropFlip->isChecked() ? 1 : 0); }

void ZTController::dropProtoChanged(int index) { go().drop_proto(index); }

}  // namespace ztqt
