/*
 * Drives a ZTController with state documents, clicks and direct method calls, and checks what its
 * controls, tray menu and recorded go callbacks show. Each test opens a SessionScope, applies
 * documents parsed by doc(), then reads the window through ui() and the callbacks through calls()
 * or callsNamed(). The session and its call record are the state the helpers share, and several
 * tests count the calls from the start of the session, so an extra callback fails them. Calling
 * ui() builds the window, so the tests of the agent at rest check windowBuilt() first and call
 * ui() or showWindow() afterwards.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <algorithm>

#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/snapshot.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// isVisibleTo asks whether the widget would be in sight if its window were shown, so this works on
// a window that was never opened. Plain isVisible would be false for every control there. A hidden
// section makes the controls inside it count as not shown too.
bool shown(QWidget* w) { return !w->isHidden() && w->isVisibleTo(w->window()); }

// Separators become "----" so a comparison also fixes where the groups of the menu begin. A
// submenu gives just its own title; its entries are not walked.
QStringList titles(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) out << (a->isSeparator() ? "----" : a->text());
    return out;
}

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// The two printers share the name TSC on purpose, so a test can tell them apart by ID or index
// alone. The target is the second one, which has a size and flip set, while the first has neither;
// a selection that stays on entry 0 is therefore noticed. Tests that need a variant change their
// own parsed copy.
const char* kPaired = R"({
  "paired": true, "busy": false, "note": "Осторожно",
  "menu": ["Привязан к аккаунту, версия 0.8.0", "Принтер не выбран", "Связь: есть"],
  "conn": "Связь с сервером есть.", "pairMsg": "",
  "printers": [{"id": "usb:a", "name": "TSC", "size": "", "flip": false},
               {"id": "usb:b", "name": "TSC", "size": "58x40", "flip": true}],
  "sizes": [{"v": "43x25", "t": "43 × 25 мм"}, {"v": "58x40", "t": "58 × 40 мм"}],
  "target": "usb:b", "msg": "Готово.", "helpBusy": false,
  "backup": {"on": true, "dir": "/home/u/Копии", "status": "Последняя копия вчера", "busy": false},
  "chat": {"on": false, "line": "", "unread": 0},
  "drop": {"pairOpen": false}
})";

// The drop selects index 1 and protocol 2 rather than the first entries, so a default of 0 would
// not pass. sizeOn and protoOn differ, which shows that each one drives its own control.
const char* kUnpaired = R"({
  "paired": false, "busy": false, "note": "", "menu": ["Не привязан"], "pairMsg": "",
  "printers": [], "sizes": [], "target": "", "msg": "", "helpBusy": false,
  "drop": {"printers": [{"id": "usb:a", "title": "TSC"}, {"id": "tcp:1", "title": "Zebra"}],
           "sel": 1, "size": "58 × 40", "sizes": ["58 × 40", "58 × 30"], "flip": true,
           "proto": 2, "sizeOn": true, "protoOn": false, "line": "Печатаю на Zebra.",
           "busy": false, "pairOpen": false}
})";

// pairOpen is what puts the code form in place of the drop panel; paired is false in both this
// document and the one above.
const char* kPairing = R"({
  "paired": false, "busy": true, "menu": ["Не привязан"], "pairMsg": "Проверяю код…",
  "code": "ABCD-EF23", "drop": {"pairOpen": true}
})";

TEST(Controller, StartsWithThePairingSectionAndThePlaceholderMenu) {
    SessionScope s;
    // No document has been applied yet, so this is the look the window is built with. The menu has
    // the program's name where the status lines of a document go later.
    auto& ui = s.controller().ui();
    EXPECT_TRUE(shown(ui.pairView));
    EXPECT_FALSE(shown(ui.dropView));
    EXPECT_FALSE(shown(ui.mainView));
    EXPECT_EQ(titles(s.controller().menu()),
              QStringList({"Tolvane", "----", "Открыть окно", "Значок", "----", "Выход"}));
    EXPECT_EQ(ui.window->windowTitle(), "Tolvane");
    // The content keeps its 500 × 504 below the main menu's bar.
    EXPECT_EQ(ui.window->size(), QSize(500, 504 + ui.menuBar->height()));
}

TEST(Controller, FramesAreFlippedFromTheBottomLeftOrigin) {
    SessionScope s;
    auto& ui = s.controller().ui();
    // The layout counts y from the bottom edge of the parent, and Qt from the top, so the expected
    // y is parent height minus offset minus own height. For the popup that is 504 - 38 - 28 = 438,
    // and for the pair button, inside a section 354 high, 354 - 188 - 32 = 134.
    EXPECT_EQ(placedFrame(ui.pairView), QRect(0, 0, 500, 354));
    EXPECT_EQ(placedFrame(ui.showPopup), QRect(94, 504 - 38 - 28, 240, 28));
    EXPECT_EQ(placedFrame(ui.pairButton), QRect(262, 354 - 188 - 32, 130, 32));
    EXPECT_EQ(placedFrame(ui.connectRow), QRect(0, 504 - 108 - 40, 500, 40));
    // The cast gives the braced list a single element type; with a QComboBox* among QWidget* the
    // loop could not deduce one.
    for (QWidget* unmoved : {ui.pairView, static_cast<QWidget*>(ui.showPopup), ui.connectRow})
        EXPECT_EQ(unmoved->geometry(), placedFrame(unmoved));
    // The button sits below the introduction as far as that text, in the
    // font it is drawn with, outgrows its four lines' frame.
    QLabel* intro = labelStartingWith(ui.pairView, "Код даёт");
    ASSERT_NE(intro, nullptr);
    // Growth is never negative: a text shorter than its frame leaves the button where it was
    // placed. If the text needs 10 pixels more than the frame, the button's y goes from 134 to
    // 144. The height is measured and not written as a number because it depends on the fonts of
    // the machine.
    int grown = std::max(0, intro->heightForWidth(460) - placedFrame(intro).height());
    EXPECT_EQ(ui.pairButton->geometry(), placedFrame(ui.pairButton).translated(0, grown));
}

TEST(Controller, UnpairedShowsTheDropPanelWithItsSettings) {
    SessionScope s;
    s.controller().apply(doc(kUnpaired));
    auto& ui = s.controller().ui();
    EXPECT_TRUE(shown(ui.dropView));
    EXPECT_TRUE(shown(ui.connectRow));
    EXPECT_FALSE(shown(ui.pairView));
    EXPECT_FALSE(shown(ui.mainView));
    EXPECT_EQ(items(ui.dropPrinter), QStringList({"TSC", "Zebra"}));
    EXPECT_EQ(ui.dropPrinter->currentIndex(), 1);
    EXPECT_EQ(items(ui.dropSize), QStringList({"58 × 40", "58 × 30"}));
    EXPECT_EQ(ui.dropSize->currentText(), "58 × 40");
    EXPECT_TRUE(ui.dropFlip->isChecked());
    // The document sends an index into protocolTitles(), so 2 is the third title.
    EXPECT_EQ(ui.dropProto->currentText(), "ZPL");
    EXPECT_TRUE(ui.dropSize->isEnabled());
    EXPECT_FALSE(ui.dropProto->isEnabled());
    EXPECT_EQ(ui.dropLine->text(), "Печатаю на Zebra.");
    EXPECT_EQ(titles(s.controller().menu()),
              QStringList({"Не привязан", "----", "Открыть окно", "Значок", "----", "Выход"}));
    // A status line only informs, so its menu item cannot be clicked.
    EXPECT_FALSE(s.controller().menu()->actions().first()->isEnabled());
}

TEST(Controller, PairingShowsTheFormDisabledWhileBusy) {
    SessionScope s;
    s.controller().apply(doc(kPairing));
    auto& ui = s.controller().ui();
    EXPECT_TRUE(shown(ui.pairView));
    EXPECT_FALSE(shown(ui.dropView));
    EXPECT_FALSE(shown(ui.connectRow));
    EXPECT_EQ(ui.pairMsg->text(), "Проверяю код…");
    EXPECT_EQ(ui.codeField->text(), "ABCD-EF23");
    EXPECT_FALSE(ui.pairButton->isEnabled());
    EXPECT_FALSE(ui.codeField->isEnabled());
    // This document has neither busy nor code. A missing busy reads as false and enables the form
    // again, while a missing code leaves the field as it is, so the seller's code is not wiped by
    // a later document.
    s.controller().apply(doc(R"({"drop": {"pairOpen": true}})"));
    EXPECT_TRUE(ui.pairButton->isEnabled());
    EXPECT_EQ(ui.codeField->text(), "ABCD-EF23");
}

TEST(Controller, PairedShowsTheMainViewWithPrintersSizesAndBackup) {
    SessionScope s;
    s.controller().apply(doc(kPaired));
    auto& ui = s.controller().ui();
    EXPECT_TRUE(shown(ui.mainView));
    EXPECT_FALSE(shown(ui.pairView));
    EXPECT_FALSE(shown(ui.dropView));
    EXPECT_FALSE(shown(ui.connectRow));
    EXPECT_EQ(items(ui.printerPopup), QStringList({"TSC", "TSC"}));
    EXPECT_EQ(ui.printerPopup->currentIndex(), 1);
    // The popup puts a prompt before the sizes of the document, so popup indexes are one higher
    // than those in the sizes array: 58x40 is entry 1 there and item 2 here.
    EXPECT_EQ(items(ui.sizePopup), QStringList({"Выберите размер", "43 × 25 мм", "58 × 40 мм"}));
    EXPECT_EQ(s.controller().selectedSize(), "58x40");
    EXPECT_TRUE(ui.flipBox->isChecked());
    EXPECT_EQ(ui.conn->text(), "Связь с сервером есть.");
    EXPECT_EQ(ui.msg->text(), "Готово.");
    EXPECT_EQ(ui.note->text(), "Осторожно");
    EXPECT_FALSE(shown(ui.noPrinters));
    EXPECT_TRUE(ui.hereButton->isEnabled());
    EXPECT_TRUE(shown(ui.backupView));
    EXPECT_EQ(ui.backupStatus->text(), "Последняя копия вчера");
    // The label's tooltip carries the folder's full path.
    EXPECT_EQ(ui.backupDir->toolTip(), "/home/u/Копии");
    EXPECT_EQ(titles(s.controller().menu()).mid(0, 3),
              QStringList({"Привязан к аккаунту, версия 0.8.0", "Принтер не выбран", "Связь: есть"}));
}

TEST(Controller, NoPrintersStandsInForThePopupAndDisablesPrinting) {
    SessionScope s;
    s.controller().apply(doc(R"({"paired": true, "printers": [], "sizes": []})"));
    auto& ui = s.controller().ui();
    EXPECT_FALSE(shown(ui.printerPopup));
    EXPECT_TRUE(shown(ui.noPrinters));
    EXPECT_EQ(ui.noPrinters->text(), "не найден");
    EXPECT_FALSE(ui.hereButton->isEnabled());
    EXPECT_FALSE(ui.testButton->isEnabled());
    EXPECT_FALSE(ui.flipBox->isEnabled());
    EXPECT_FALSE(shown(ui.flipBox));
}

TEST(Controller, BusyDisablesThePrintButtonsEvenWithPrinters) {
    SessionScope s;
    auto paired = doc(kPaired);
    paired["busy"] = true;
    s.controller().apply(paired);
    EXPECT_FALSE(s.controller().ui().hereButton->isEnabled());
    EXPECT_FALSE(s.controller().ui().testButton->isEnabled());
    // The pair button follows busy as well, even though its section is not in sight while paired.
    EXPECT_FALSE(s.controller().ui().pairButton->isEnabled());
}

TEST(Controller, SelectForcesAPrinterThatLaterDocumentsKeep) {
    SessionScope s;
    auto paired = doc(kPaired);
    paired["target"] = "usb:a";
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:a");
    // select outranks target, which stays usb:a through the whole test.
    paired["select"] = "usb:b";
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:b");
    // With select gone the target still names usb:a, so only a choice remembered by the controller
    // can keep usb:b. The changed message makes this a real update, like the ones that arrive
    // after print here.
    paired.erase("select");
    paired["msg"] = "Другое";
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:b");
}

TEST(Controller, AHandPickedSizeSurvivesAPrinterListChange) {
    SessionScope s;
    auto paired = doc(kPaired);
    paired["target"] = "usb:a";
    s.controller().apply(paired);
    // Item 1 is 43x25, since item 0 is the prompt. The printer itself has no size, so the choice
    // exists nowhere but in the popup.
    s.controller().ui().sizePopup->setCurrentIndex(1);
    // A longer printer list makes the popups be filled again, which would drop the size if the
    // selection were not put back.
    paired["printers"].push_back({{"id", "usb:c"}, {"name", "Xprinter"}, {"size", ""}, {"flip", false}});
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:a");
    EXPECT_EQ(s.controller().selectedSize(), "43x25");
}

// The first discovery lists the CUPS queue before the network printer and
// no settings have come yet; the first poll then names the network printer.
TEST(Controller, AListNoOnePickedFromFollowsTheMenusPrinter) {
    SessionScope s;
    auto paired = doc(R"({"paired": true, "target": "",
      "printers": [{"id": "cups:Stand_In", "name": "Stand In", "size": "", "flip": false},
                   {"id": "tcp:10.0.0.5", "name": "10.0.0.5", "size": "", "flip": false}],
      "sizes": [{"v": "58x40", "t": "58 × 40 мм"}]})");
    s.controller().apply(paired);
    // Of two printers none shows as chosen while a drop would go to neither.
    EXPECT_EQ(s.controller().selectedPrinter(), "");
    EXPECT_EQ(s.controller().ui().printerPopup->currentText(), "");
    EXPECT_EQ(s.controller().ui().printerPopup->placeholderText(), "Выберите принтер");
    // Nothing is selected, so no printer may be reported for the drop either.
    EXPECT_TRUE(callsNamed("goDropPrinter").empty());
    // The size arrives together with the target, so the list is new in this step. In the next step
    // only the target changes, which shows that the selection does not wait for a change of the
    // list.
    paired["printers"][1]["size"] = "58x40";
    paired["target"] = "tcp:10.0.0.5";
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "tcp:10.0.0.5");
    EXPECT_EQ(s.controller().selectedSize(), "58x40");
    // Newer settings for the other printer, its list entry unchanged.
    paired["target"] = "cups:Stand_In";
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "cups:Stand_In");
}

TEST(Controller, APrinterTheSellerPickedHoldsWhateverTheMenuNames) {
    SessionScope s;
    auto paired = doc(kPaired);
    s.controller().apply(paired);
    ASSERT_EQ(s.controller().selectedPrinter(), "usb:b");
    s.controller().ui().printerPopup->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, Qt's signal for a choice made by the user, so the
    // handler is called by hand. It is this call that records the pick.
    s.controller().printerChanged();
    paired["printers"].push_back({{"id", "usb:c"}, {"name", "Xprinter"}, {"size", ""}, {"flip", false}});
    // The list and the target change in the same document, and the pick usb:a must outlast both.
    paired["target"] = "usb:c";
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:a");
    // Print here on another printer replaces the pick.
    paired["select"] = "usb:c";
    s.controller().apply(paired);
    paired.erase("select");
    // The target now names a third printer, neither the old pick nor the new one. Getting usb:c
    // below means that select was stored as the pick and did not count for one document only.
    paired["target"] = "usb:b";
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:c");
}

TEST(Controller, AnUnknownWantedPrinterSelectsOnlyAnOnlyPrinter) {
    SessionScope s;
    auto paired = doc(kPaired);
    paired["target"] = "usb:gone";
    s.controller().apply(paired);
    // Two printers are left and neither has the wanted ID, so the list stays without a selection
    // instead of guessing.
    EXPECT_EQ(s.controller().selectedPrinter(), "");
    // The one printer left shows as chosen and becomes the drop's printer,
    // chosen by the window, not the seller.
    paired["printers"].erase(1);
    // The target is still usb:gone. Removing entry 1 leaves usb:a alone, and a lone printer needs
    // no choice from the seller.
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:a");
    auto dropPrinter = callsNamed("goDropPrinter");
    ASSERT_EQ(dropPrinter.size(), 1u);
    // The second argument tells who chose: "0" for the window, "1" for the seller.
    // ChoosingAPrinterShowsItsSizeAndFlipAndTakesTheDrops covers the other value.
    EXPECT_EQ(dropPrinter[0].args, (std::vector<std::string>{"usb:a", "0"}));
}

// What a seller sees selected while paired is where a dropped file goes.
TEST(Controller, ThePairedListShowsTheDropsPrinter) {
    SessionScope s;
    auto paired = doc(kPaired);
    // An empty target leaves the drop's sel as the one thing that can decide the selection.
    paired["target"] = "";
    paired["drop"] = doc(R"({"pairOpen": false, "sel": 0,
        "printers": [{"id": "usb:a", "title": "TSC"}, {"id": "usb:b", "title": "TSC"}]})");
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:a");
    // The drop moved to the other printer (the seller chose it in the panel before).
    paired["drop"]["sel"] = 1;
    s.controller().apply(paired);
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:b");
    // The list here follows the drop, so reporting the printer back would only echo what the
    // document has just said.
    EXPECT_TRUE(callsNamed("goDropPrinter").empty());
}

TEST(Controller, WrongKindsReadAsEmpty) {
    SessionScope s;
    s.controller().apply(doc(R"({"paired": "yes", "menu": "x", "printers": {}, "busy": 1,
                                 "drop": [], "chat": 5, "msg": 7})"));
    auto& ui = s.controller().ui();
    EXPECT_FALSE(shown(ui.mainView));
    EXPECT_TRUE(shown(ui.dropView));
    EXPECT_TRUE(ui.pairButton->isEnabled());
    EXPECT_EQ(ui.msg->text(), "");
    EXPECT_EQ(items(ui.dropPrinter), QStringList({"Принтеров не видно"}));
}

TEST(Controller, ChatOnShowsTheRowAndTheMenuItems) {
    SessionScope s;
    auto paired = doc(kPaired);
    paired["chat"] = {{"on", true}, {"line", "Новый ответ"}, {"unread", 2}};
    s.controller().apply(paired);
    EXPECT_TRUE(shown(s.controller().ui().chatRow));
    EXPECT_EQ(s.controller().ui().chatLine->text(), "Новый ответ");
    QStringList menu = titles(s.controller().menu());
    // The suffix about a new reply comes from the unread count, not from the line's text; another
    // test has an empty line and one unread message and gets the same title.
    EXPECT_TRUE(menu.contains("Чат с Tolvane — новый ответ"));
    EXPECT_TRUE(menu.contains("Мои данные"));
    EXPECT_EQ(s.controller().badge(), "2");
}

TEST(Controller, PrintActionsSendTheSelectedPrinterSizeAndFlip) {
    SessionScope s;
    s.controller().apply(doc(kPaired));
    auto& ui = s.controller().ui();
    ui.hereButton->click();
    ui.testButton->click();
    // The flip click has to come last. The document sets flip for usb:b, so both prints send "1",
    // and this click turns it off and reports "0".
    ui.flipBox->click();
    auto here = callsNamed("goPrintHere"), test = callsNamed("goTestPrint");
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0].args, (std::vector<std::string>{"usb:b", "58x40", "1"}));
    ASSERT_EQ(test.size(), 1u);
    EXPECT_EQ(test[0].args, (std::vector<std::string>{"usb:b", "58x40", "1"}));
    ASSERT_EQ(callsNamed("goFlip").size(), 1u);
    EXPECT_EQ(callsNamed("goFlip")[0].args, (std::vector<std::string>{"usb:b", "0"}));
}

TEST(Controller, ChoosingAPrinterShowsItsSizeAndFlipAndTakesTheDrops) {
    SessionScope s;
    auto paired = doc(kPaired);
    paired["drop"] = doc(R"({"sel": 1, "printers": [{"id": "usb:a"}, {"id": "usb:b"}]})");
    s.controller().apply(paired);
    auto& ui = s.controller().ui();
    ui.printerPopup->setCurrentIndex(0);
    s.controller().printerChanged();
    EXPECT_FALSE(ui.flipBox->isChecked());
    // usb:a has an empty size in the document, so the size chosen before stays instead of falling
    // back to the prompt.
    EXPECT_EQ(s.controller().selectedSize(), "58x40");
    // All calls are counted here, so choosing a printer must not also send a flip or a print.
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].name, "goDropPrinter");
    EXPECT_EQ(calls()[0].args, (std::vector<std::string>{"usb:a", "1"}));
}

TEST(Controller, ButtonsCallTheirCallbacks) {
    SessionScope s;
    auto& ui = s.controller().ui();
    ui.codeField->setText("QWER-TY12");
    // click() works on an enabled button even when it is hidden, so buttons of every section can
    // be pressed here without a document that shows them.
    ui.pairButton->click();
    ui.backButton->click();
    ui.connectButton->click();
    ui.helpButton->click();
    ui.dropHelp->click();
    ui.supportButton->click();
    ui.chatButton->click();
    ui.profileButton->click();
    std::vector<std::string> names;
    for (auto& call : calls()) names.push_back(call.name);
    EXPECT_EQ(names, (std::vector<std::string>{"goPair", "goPairOpen", "goPairOpen", "goHelp", "goHelp",
                                               "goSupport", "goOpenChat", "goOpenProfile"}));
    EXPECT_EQ(callsNamed("goPair")[0].args[0], "QWER-TY12");
    // Back and connect share one callback and differ in its argument: "0" closes the pairing form
    // and "1" opens it.
    EXPECT_EQ(callsNamed("goPairOpen")[0].args[0], "0");
    EXPECT_EQ(callsNamed("goPairOpen")[1].args[0], "1");
}

TEST(Controller, ReturnInTheCodeFieldPairs) {
    SessionScope s;
    s.controller().ui().codeField->setText("ZXCV-BN34");
    // Emitting the signal stands for the Return key and needs neither focus nor a shown window.
    emit s.controller().ui().codeField->returnPressed();
    ASSERT_EQ(callsNamed("goPair").size(), 1u);
    EXPECT_EQ(callsNamed("goPair")[0].args[0], "ZXCV-BN34");
}

TEST(Controller, HelpIsDisabledWhileTheDiagnosticsRun) {
    SessionScope s;
    s.controller().apply(doc(R"({"helpBusy": true})"));
    // Both sections have a help button, and the one flag must disable the two together.
    EXPECT_FALSE(s.controller().ui().helpButton->isEnabled());
    EXPECT_FALSE(s.controller().ui().dropHelp->isEnabled());
}

TEST(Controller, LaunchStartsTheCoreThenReportsTheWindow) {
    SessionScope s;
    s.controller().launch();
    std::vector<std::string> names;
    for (auto& call : calls()) names.push_back(call.name);
    // The order matters: the core hears that it has started before it hears of a window.
    EXPECT_EQ(names, (std::vector<std::string>{"goStarted", "goWindowOpened"}));
}

TEST(Controller, AQuietLaunchShowsNoWindow) {
    auto options = offscreenOptions();
    options.quiet = true;
    SessionScope s(options);
    s.controller().launch();
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].name, "goStarted");
}

TEST(Controller, ALaunchAtLoginShowsNoWindow) {
    setenv("ZENTREL_LAUNCHED_AT_LOGIN", "1", 1);
    SessionScope s;
    s.controller().launch();
    // The variable is removed before the assertions, because a failed ASSERT leaves the test at
    // once and would let the variable reach later tests in the same process, whose launches would
    // then open no window.
    unsetenv("ZENTREL_LAUNCHED_AT_LOGIN");
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].name, "goStarted");
}

// What the shown window shows: one line for each control in sight, in the
// order of creation.
QStringList windowState(ZTController& c) {
    const Widgets& ui = c.ui();
    // Unlike shown(), this needs a window that is really open. Showing it and processing the
    // pending events lets the layout settle, so the sizes and positions read below are final.
    ui.window->show();
    QCoreApplication::processEvents();
    QStringList out{QString("window %1x%2").arg(ui.window->width()).arg(ui.window->height())};
    // findChildren goes through all levels, so the parts Qt itself puts inside controls are listed
    // too. Two windows are equal only if these match as well.
    for (const QWidget* w : ui.window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString line = QString("%1 %2 %3,%4 %5x%6")
                           .arg(w->metaObject()->className())
                           .arg(w->isEnabled())
                           .arg(w->x())
                           .arg(w->y())
                           .arg(w->width())
                           .arg(w->height());
        if (auto* label = qobject_cast<const QLabel*>(w)) line += " «" + label->text() + "»";
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            line += " «" + button->text() + "» " + QString::number(button->isChecked());
        if (auto* field = qobject_cast<const QLineEdit*>(w)) line += " «" + field->text() + "»";
        if (auto* box = qobject_cast<const QComboBox*>(w))
            line += " [" + items(box).join('|') + "] " + QString::number(box->currentIndex());
        out << line;
    }
    // Menu bar entries are actions and not widgets, so the loop above misses them.
    for (const QAction* menu : ui.menuBar->actions())
        out << menu->text() + " " + QString::number(menu->isVisible());
    return out;
}

// At rest the agent has its tray icon and no window; built late, the window
// shows what it would have shown built at the start, and the callbacks that
// documents cause at rest come all the same.
TEST(Controller, AWindowBuiltLateShowsWhatOneBuiltAtTheStartShows) {
    base::Json onePrinter = doc(kPaired);
    onePrinter["printers"] = doc(R"([{"id": "usb:c", "name": "Xprinter", "size": "58x40", "flip": true}])");
    // With no target and one printer the window chooses by itself, which brings in a callback
    // caused by a document and not by a click.
    onePrinter["target"] = "";
    onePrinter["chat"] = doc(R"({"on": true, "line": "Новый ответ", "unread": 2})");
    onePrinter["lastPrint"] = "58 × 40 мм на Xprinter";
    base::Json oneDropPrinter = doc(kUnpaired);
    oneDropPrinter["drop"]["printers"] = doc(R"([{"id": "usb:a", "title": "TSC"}])");
    // sel -1 means that no drop printer is chosen, while the list has exactly one.
    oneDropPrinter["drop"]["sel"] = -1;
    const struct {
        const char* name;
        std::vector<base::Json> docs;
    } cases[] = {
        {"unpaired", {doc(kUnpaired)}},
        {"pairing", {doc(kUnpaired), doc(kPairing)}},
        {"unpaired, then paired", {doc(kUnpaired), doc(kPaired)}},
        {"paired, then unpaired", {doc(kPaired), doc(kUnpaired)}},
        {"unpaired, paired, unpaired again", {doc(kUnpaired), doc(kPaired), doc(kUnpaired)}},
        {"one printer, chat and a last print", {doc(kPaired), onePrinter}},
        {"one drop printer not chosen", {oneDropPrinter}},
    };
    for (const auto& [name, docs] : cases) {
        SCOPED_TRACE(name);
        QStringList early, late;
        std::vector<Call> earlyCalls, lateCalls;
        {
            SessionScope s;
            // The call is made for its effect: it builds the window before the first document
            // arrives.
            s.controller().ui();
            for (const auto& one : docs) s.controller().apply(one);
            early = windowState(s.controller());
            earlyCalls = calls();
        }
        {
            auto options = offscreenOptions();
            options.quiet = true;
            SessionScope s(options);
            s.controller().launch();
            for (const auto& one : docs) s.controller().apply(one);
            EXPECT_FALSE(s.controller().windowBuilt());
            // The calls are copied before windowState, which builds the window through ui(). The
            // copy therefore holds just what the documents caused at rest.
            lateCalls = calls();
            late = windowState(s.controller());
        }
        // Joined into one string with line breaks, a mismatch is printed by GoogleTest as a
        // difference of lines, which points at the control concerned.
        EXPECT_EQ(late.join('\n').toStdString(), early.join('\n').toStdString());
        std::vector<std::string> earlyNames, lateNames;
        // goStarted is left out because only the late session calls launch(). The rest are
        // compared in order by name and first argument, for example "goDropPrinter usb:c"; later
        // arguments are not compared.
        for (const Call& call : earlyCalls)
            if (call.name != "goStarted")
                earlyNames.push_back(call.name + " " + (call.args.empty() ? "" : call.args[0]));
        for (const Call& call : lateCalls)
            if (call.name != "goStarted")
                lateNames.push_back(call.name + " " + (call.args.empty() ? "" : call.args[0]));
        EXPECT_EQ(lateNames, earlyNames);
    }
}

TEST(Controller, TheTrayShowsTheDocumentWhileTheWindowIsNotBuilt) {
    auto options = offscreenOptions();
    options.quiet = true;
    SessionScope s(options);
    s.controller().launch();
    base::Json paired = doc(kPaired);
    paired["chat"] = doc(R"({"on": true, "line": "", "unread": 1})");
    paired["warning"] = "Принтер не отвечает";
    s.controller().apply(paired);
    // This has to stand before anything that builds the window. The checks after it read the menu,
    // badge, tooltip and selection from the controller alone.
    EXPECT_FALSE(s.controller().windowBuilt());
    EXPECT_EQ(titles(s.controller().menu()).mid(0, 6),
              QStringList({"Привязан к аккаунту, версия 0.8.0", "Принтер не выбран", "Связь: есть", "----",
                           "Открыть окно", "Чат с Tolvane — новый ответ"}));
    EXPECT_EQ(s.controller().badge(), "1");
    EXPECT_EQ(s.controller().tray()->toolTip(), "Tolvane\nПринтер не отвечает");
    // The selection is kept in the controller, so it can be read with no popup in existence.
    EXPECT_EQ(s.controller().selectedPrinter(), "usb:b");
    s.controller().showWindow();
    EXPECT_TRUE(s.controller().windowBuilt());
    // The quiet launch reported no window, so the single call comes from showWindow().
    EXPECT_EQ(callsNamed("goWindowOpened").size(), 1u);
}

TEST(Controller, OpenedFilesGoAsOneDropFromTheFileManager) {
    SessionScope s;
    // The empty path is left out and the other two are joined by a line break into one argument.
    // The second call, with no paths at all, must send nothing, hence one drop in total.
    s.controller().openFiles({"/tmp/a.pdf", "", "/tmp/b.png"});
    s.controller().openFiles({});
    auto drops = callsNamed("goDropFiles");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].args, (std::vector<std::string>{"/tmp/a.pdf\n/tmp/b.png", "1"}));
}

TEST(Controller, SnapshotReportNamesMenusModesAndTheDockMenu) {
    SessionScope s;
    s.controller().apply(doc(kUnpaired));
    QString report = snapshotReport(s.controller());
    // The report starts with the tray menu. A disabled line is marked as grey, and the modes of
    // the submenu are indented, with a tick at the current one, here mode 0.
    EXPECT_TRUE(
        report.startsWith("Не привязан  (серым)\n----\nОткрыть окно\nЗначок\n"
                          "    ✓ В трее и на панели задач\n"))
        << report.toStdString();
    EXPECT_TRUE(
        report.contains("====\nзаголовок окна: Tolvane\nв окне выбрано: В трее и на "
                        "панели задач\nпо выбору: Док есть, значок в строке меню виден\n"));
    // The lines above give what the chosen mode asks for, and this one what is really in effect.
    // Offscreen, neither the Dock presence nor the tray icon appears, so the two differ.
    EXPECT_TRUE(report.contains("на деле (без экрана): Док нет, значок в строке меню скрыт\n"));
    EXPECT_TRUE(
        report.contains("чат: ряд скрыт, строка «», непрочитанных 0, на Доке «», у "
                        "значка «»\n"));
    // The dock menu stops after the icon submenu: unlike the tray menu, it has no exit item and no
    // separator before one.
    EXPECT_TRUE(report.endsWith("меню Дока:\n  Не привязан\n  ----\n  Открыть окно\n  Значок\n"));
}

}  // namespace
}  // namespace ztqt::test
