/*
 * Builds the section shown for a paired account and ties its controls to the controller's slots.
 * buildMainView() makes the section, lets helpers fill it and store the controls in Widgets, and
 * connects the shared controls once they exist; the backup button is connected where it is made.
 * Rectangles count y upwards from the lower edge of a parent whose height is passed along, so
 * larger values lie higher. ui.content and ui.window must be set before the call, and the section
 * is left hidden.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "native/qt/add_printer_dialog.h"
#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/sections.h"

namespace ztqt {

namespace {

// The backup part fills the lowest 96 units of the section; the message label starts at 108, which
// leaves a gap of 12.
constexpr int kBackupHeight = 96;

void buildBackupView(Widgets& ui, ZTController* controller, QWidget* mainView) {
    QWidget* view = makeSection(mainView, kSectionHeight, {0, 0, 500, kBackupHeight});
    ui.backupView = view;
    auto* line = new QFrame(view);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    place(line, kBackupHeight, {20, 92, 460, 1});
    makeLabel(view, kBackupHeight, {20, 64, 200, 20}, "Vaultmere", 13, Tone::normal, true);
    ui.backupDir = makeLabel(view, kBackupHeight, {20, 42, 310, 18}, "", 12);
    // A folder path stays on one line, as the label's height of 18 has no room for a second.
    ui.backupDir->setWordWrap(false);
    ui.backupStatus = makeLabel(view, kBackupHeight, {20, 2, 460, 36}, "", 11, Tone::secondary);
    ui.backupButton = makeButton(view, kBackupHeight, {334, 34, 146, 32}, "Выбрать папку…");
    QObject::connect(ui.backupButton, &QPushButton::clicked, controller, &ZTController::chooseBackupDir);
    view->hide();
}

void buildPrinterRow(Widgets& ui, QWidget* view) {
    makeLabel(view, kSectionHeight, {20, 250, 80, 18}, "Принтер", 13);
    ui.printerPopup = new QComboBox(view);
    // Qt shows this text only while no entry is current, that is at index -1.
    ui.printerPopup->setPlaceholderText("Выберите принтер");
    // This rectangle is provisional: the button must exist with its text before its size hint can
    // be asked.
    ui.addPrinterButton = makeButton(view, kSectionHeight, {294, 242, 192, 32}, "Добавить сетевой принтер…");
    // The button is as wide as its text in the desktop's font; the list takes
    // the rest of the row.
    const int buttonWidth = std::max(192, ui.addPrinterButton->sizeHint().width());
    // The right edge stays at 486, in line with the help button below. A hint of 230 gives left
    // 256 and a list 148 wide, ending at 252; a hint under 192 gives left 294 and a list 186 wide.
    const int buttonLeft = 486 - buttonWidth;
    place(ui.addPrinterButton, kSectionHeight, {buttonLeft, 242, buttonWidth, 32});
    place(ui.printerPopup, kSectionHeight, {104, 244, buttonLeft - 4 - 104, 28});
    // Takes the same place as the printer list, so only one of the two should be shown at a time.
    ui.noPrinters = makeLabel(view, kSectionHeight, {104, 248, buttonLeft - 4 - 104, 20}, "", 13);
    ui.noPrinters->hide();
    makeLabel(view, kSectionHeight, {20, 214, 80, 18}, "Этикетка", 13);
    ui.sizePopup = new QComboBox(view);
    place(ui.sizePopup, kSectionHeight, {104, 208, 180, 28});
    ui.flipBox = makeCheckBox(view, kSectionHeight, {298, 212, 160, 22}, "Перевернуть");
    ui.flipBox->setToolTip("Этикетка выходит вверх ногами — поставьте галочку");
}

void buildButtons(Widgets& ui, QWidget* view) {
    ui.hereButton = makeButton(view, kSectionHeight, {14, 168, 150, 32}, "Печатать сюда");
    ui.testButton = makeButton(view, kSectionHeight, {166, 168, 160, 32}, "Пробная этикетка");
    ui.helpButton = makeButton(view, kSectionHeight, {328, 168, 158, 32}, "Помочь с печатью");
}

// activated and clicked come from the user's choice, not from setCurrentIndex() or setChecked(),
// so setting these controls from code does not call the slots. The builders must run first, since
// the pointers are used here.
void connectControls(Widgets& ui, ZTController* controller) {
    QObject::connect(ui.printerPopup, &QComboBox::activated, controller, &ZTController::printerChanged);
    QObject::connect(ui.flipBox, &QCheckBox::clicked, controller, &ZTController::flipChanged);
    QObject::connect(ui.hereButton, &QPushButton::clicked, controller, &ZTController::printHere);
    QObject::connect(ui.testButton, &QPushButton::clicked, controller, &ZTController::testPrint);
    QObject::connect(ui.helpButton, &QPushButton::clicked, controller, &ZTController::help);
    QObject::connect(ui.addPrinterButton, &QPushButton::clicked, controller,
                     &ZTController::addNetworkPrinter);
}

}  // namespace

void buildMainView(Widgets& ui, ZTController* controller) {
    QWidget* view = makeSection(ui.content, kContentHeight, {0, 150, 500, kSectionHeight});
    ui.mainView = view;
    makeLabel(view, kSectionHeight, {20, 310, 460, 22}, "Tolvane привязан к аккаунту", 15, Tone::normal,
              true);
    ui.conn = makeLabel(view, kSectionHeight, {20, 286, 460, 18}, "", 13, Tone::secondary);
    // No room of its own: shown, it grows below the connection line and moves the rest down.
    ui.lastPrint = makeLabel(view, kSectionHeight, {20, 284, 460, 0}, "", 12, Tone::secondary);
    ui.lastPrint->hide();
    buildPrinterRow(ui, view);
    buildButtons(ui, view);
    ui.msg = makeLabel(view, kSectionHeight, {20, 108, 460, 52}, "", 13);
    // As a child of the main view, the backup part can appear only while that view is shown.
    buildBackupView(ui, controller, view);
    connectControls(ui, controller);
    ui.addPrinter = new AddPrinterDialog(ui.window);
    view->hide();
}

}  // namespace ztqt
