/*
 * Builds the panel for printing label files and ties its controls to the controller. The controls
 * are children of one section view and are kept in ui, where the controller later fills, enables
 * and reads them. They have to be stored in ui before the signals are connected, because
 * connecting takes them from there.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/sections.h"

namespace ztqt {

namespace {

QComboBox* makePopup(QWidget* parent, Frame frame) {
    auto* popup = new QComboBox(parent);
    place(popup, kSectionHeight, frame);
    return popup;
}

// Sizes can be picked or typed. NoInsert keeps typed text out of the list, and without a completer
// the box does not turn a half-typed size into a listed one.
QComboBox* makeSizeBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(6);
    // The line edit would take a drag as text for itself; refusing it leaves the drag to a parent
    // that accepts drops.
    box->lineEdit()->setAcceptDrops(false);
    place(box, kSectionHeight, {104, 189, 92, 26});
    return box;
}

// Frames count y upwards from the bottom of the section: the printer pop-up ends at 224 + 28 =
// 252, the sentence fills 256 to 308, and the title starts at 310.
void addLabels(QWidget* view) {
    makeLabel(view, kSectionHeight, {20, 310, 460, 22}, "Печать файлов этикеток", 15, Tone::normal, true);
    // The sentence is longer than the other platform's: its frame reaches into
    // the free space above the printer row.
    makeLabel(view, kSectionHeight, {20, 256, 460, 52},
              "Перетащите PDF или картинку этикетки в это окно или откройте через «Открыть с "
              "помощью» — Tolvane напечатает её без интернета.",
              13, Tone::secondary);
    makeLabel(view, kSectionHeight, {20, 230, 80, 18}, "Принтер", 13);
    makeLabel(view, kSectionHeight, {20, 194, 80, 18}, "Этикетка", 13);
    makeLabel(view, kSectionHeight, {200, 194, 26, 18}, "мм", 13);
    makeLabel(view, kSectionHeight, {354, 194, 40, 18}, "Язык", 13);
}

// The signals activated and clicked come from the user's actions only, so values set by the
// controller while applying a document do not come back as callbacks. The signal editingFinished
// also comes when focus leaves the box, which is why dropSizeEdited checks for a real edit.
void connectControls(Widgets& ui, ZTController* controller) {
    QObject::connect(ui.dropPrinter, &QComboBox::activated, controller, &ZTController::dropPrinterChanged);
    QObject::connect(ui.dropSize->lineEdit(), &QLineEdit::editingFinished, controller,
                     &ZTController::dropSizeEdited);
    QObject::connect(ui.dropSize, &QComboBox::activated, controller, &ZTController::dropSizePicked);
    QObject::connect(ui.dropFlip, &QCheckBox::clicked, controller, &ZTController::dropFlipChanged);
    QObject::connect(ui.dropProto, &QComboBox::activated, controller, &ZTController::dropProtoChanged);
    QObject::connect(ui.dropHelp, &QPushButton::clicked, controller, &ZTController::help);
    QObject::connect(ui.supportButton, &QPushButton::clicked, controller, &ZTController::support);
}

}  // namespace

void buildDropPanel(Widgets& ui, ZTController* controller) {
    QWidget* view = makeSection(ui.content, kContentHeight, {0, 150, 500, kSectionHeight});
    ui.dropView = view;
    addLabels(view);
    ui.dropPrinter = makePopup(view, {104, 224, 376, 28});
    // Several printers and none chosen yet: the empty pop-up says what it wants.
    ui.dropPrinter->setPlaceholderText("Выберите принтер");
    // Its list stays empty here; applyDropSettings fills it from a document as long as it has no
    // entries.
    ui.dropSize = makeSizeBox(view);
    ui.dropFlip = makeCheckBox(view, kSectionHeight, {232, 192, 118, 22}, "Перевернуть");
    ui.dropProto = makePopup(view, {394, 188, 92, 28});
    // The row number is what the document's "proto" selects and what the callback sends, so the
    // order of the titles matters.
    ui.dropProto->addItems(protocolTitles());
    ui.dropLine = makeLabel(view, kSectionHeight, {20, 124, 460, 56}, "", 13);
    ui.dropHelp = makeButton(view, kSectionHeight, {14, 82, 160, 32}, "Помочь с печатью");
    ui.supportButton = makeButton(view, kSectionHeight, {176, 82, 170, 32}, "Чат с поддержкой");
    connectControls(ui, controller);
    // Hidden until applyDrop gets an unpaired document with the pairing view closed.
    view->hide();
}

}  // namespace ztqt
