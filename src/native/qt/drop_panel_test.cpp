/*
 * Checks the drop panel and the window's file drops from outside. State documents go in through
 * apply(), and the tests then read the widgets back; for the other direction they call handlers,
 * click or send events, and look at the recorded callbacks. Tests that need a controller open a
 * SessionScope of their own before anything else.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>
#include <QUrl>

#include "native/qt/drop_view.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// Typing as a user does, one key press per character (Cyrillic included).
void type(QLineEdit* edit, const QString& text) {
    // Key events rather than setText: setText clears the line edit's modified flag, by which the
    // panel tells the user's typing from its own text.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

// With "paired" true the controller would leave the printer list and the settings alone, so the
// panel tests wrap their state in an unpaired document.
base::Json unpaired(base::Json drop) {
    return {{"paired", false}, {"menu", {"Не привязан"}}, {"drop", std::move(drop)}};
}

// Two printers share a title and differ only by id, and "sel" points at the third. Tests change
// single fields of this state to get their own case.
base::Json twoPrinters() {
    return {{"printers",
             {{{"id", "usb:a"}, {"title", "TSC"}},
              {{"id", "usb:b"}, {"title", "TSC"}},
              {{"id", "cups:old"}, {"title", "Old — не подключён"}}}},
            {"sel", 2},
            {"size", "58 × 40"},
            {"sizes", {"58 × 40", "58 × 30", "75 × 120", "100 × 150", "43 × 25"}},
            {"flip", false},
            {"proto", 0},
            {"sizeOn", true},
            {"protoOn", true},
            {"line", ""}};
}

// Rows are filled by position, not looked up by title, so both "TSC" entries stay and index 2 is
// the old printer.
TEST(DropPanel, EqualTitlesStaySeparateAndTheChosenPrinterIsSelected) {
    SessionScope s;
    s.controller().apply(unpaired(twoPrinters()));
    auto* popup = s.controller().ui().dropPrinter;
    ASSERT_EQ(popup->count(), 3);
    EXPECT_EQ(popup->itemText(0), "TSC");
    EXPECT_EQ(popup->itemText(1), "TSC");
    EXPECT_EQ(popup->currentText(), "Old — не подключён");
}

// The notice is a row of the pop-up but has no id behind it: index 0 is not below the id count of
// 0, so chooseDropPrinter returns before any callback.
TEST(DropPanel, NoPrintersGiveADisabledPlaceholderThatSendsNothing) {
    SessionScope s;
    s.controller().apply(unpaired({{"printers", base::Json::array()}, {"sel", -1}}));
    auto* popup = s.controller().ui().dropPrinter;
    ASSERT_EQ(popup->count(), 1);
    EXPECT_EQ(popup->itemText(0), "Принтеров не видно");
    auto* model = qobject_cast<QStandardItemModel*>(popup->model());
    EXPECT_FALSE(model->item(0)->isEnabled());
    s.controller().dropPrinterChanged(0);
    EXPECT_TRUE(calls().empty());
}

// Index 7 in a list of three gives -1. The fallback to row 0 applies only when there is exactly
// one printer.
TEST(DropPanel, ASelectionOutsideTheListSelectsNone) {
    SessionScope s;
    auto drop = twoPrinters();
    drop["sel"] = 7;
    s.controller().apply(unpaired(drop));
    EXPECT_EQ(s.controller().ui().dropPrinter->currentIndex(), -1);
}

// The one flag "sizeOn" governs both the size box and the flip box, while "protoOn" governs the
// protocol pop-up alone.
TEST(DropPanel, ServerSettingsDisableSizeAndFlip) {
    SessionScope s;
    auto drop = twoPrinters();
    drop["sizeOn"] = false;
    drop["protoOn"] = false;
    drop["line"] = "Размер и переворот задаёт окно приложения Norvessa.";
    s.controller().apply(unpaired(drop));
    auto& ui = s.controller().ui();
    EXPECT_FALSE(ui.dropSize->isEnabled());
    EXPECT_FALSE(ui.dropFlip->isEnabled());
    EXPECT_FALSE(ui.dropProto->isEnabled());
}

// The flip box is really clicked, so its connection is tested too; the other handlers are called
// directly. Flip starts false, so one click sends "1".
TEST(DropPanel, ControlsCallTheirCallbacks) {
    SessionScope s;
    s.controller().apply(unpaired(twoPrinters()));
    auto& ui = s.controller().ui();
    s.controller().dropPrinterChanged(1);
    s.controller().dropSizePicked(3);
    ui.dropFlip->click();
    s.controller().dropProtoChanged(2);
    // Exactly four also shows that apply() sent nothing itself: with three printers none is chosen
    // automatically.
    ASSERT_EQ(calls().size(), 4u);
    EXPECT_EQ(calls()[0].name, "goDropPrinter");
    // Row 1 is sent as its id, and the second value "1" marks a choice made by the seller.
    EXPECT_EQ(calls()[0].args, (std::vector<std::string>{"usb:b", "1"}));
    EXPECT_EQ(calls()[1].name, "goDropSize");
    EXPECT_EQ(calls()[1].args[0], "100 × 150");
    EXPECT_EQ(calls()[2].name, "goDropFlip");
    EXPECT_EQ(calls()[2].args[0], "1");
    EXPECT_EQ(calls()[3].name, "goDropProto");
    EXPECT_EQ(calls()[3].args[0], "2");
}

// The first call sends the text and clears the modified flag, so the second finds nothing to send.
// This is what happens when Return is followed by the focus leaving the box. The Cyrillic letter
// goes out as typed.
TEST(DropPanel, TypedSizeIsSentOnceWhenEditingEnds) {
    SessionScope s;
    s.controller().apply(unpaired(twoPrinters()));
    QLineEdit* edit = s.controller().ui().dropSize->lineEdit();
    edit->clear();
    type(edit, "100х150");
    s.controller().dropSizeEdited();
    s.controller().dropSizeEdited();
    auto sizes = callsNamed("goDropSize");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].args[0], "100х150");
}

// The second document still says "58 × 40", but the unsent key presses keep the modified flag set,
// so applyDropSettings does not write over them.
TEST(DropPanel, APushWhileTypingLeavesTheTypedText) {
    SessionScope s;
    s.controller().apply(unpaired(twoPrinters()));
    QLineEdit* edit = s.controller().ui().dropSize->lineEdit();
    edit->clear();
    type(edit, "70x5");
    s.controller().apply(unpaired(twoPrinters()));
    EXPECT_EQ(edit->text(), "70x5");
}

// The paired document carries an empty printer list, yet the three rows must remain: the list is
// noted only while unpaired.
TEST(DropPanel, PairedHidesThePanelAndLeavesItAlone) {
    SessionScope s;
    s.controller().apply(unpaired(twoPrinters()));
    s.controller().apply({{"paired", true}, {"drop", {{"printers", base::Json::array()}}}});
    // isHidden tells whether the widget itself was hidden, regardless of whether its window is on
    // screen.
    EXPECT_TRUE(s.controller().ui().dropView->isHidden());
    EXPECT_TRUE(s.controller().ui().connectRow->isHidden());
    EXPECT_EQ(s.controller().ui().dropPrinter->count(), 3);
}

// The caller owns the returned object; the tests hold it in a unique_ptr.
QMimeData* urls(const QList<QUrl>& list) {
    auto* data = new QMimeData;
    data->setUrls(list);
    return data;
}

// The web link is left out, the order of the others is kept, and the space in the second name
// survives the way through a URL.
TEST(DropView, CollectsOnlyLocalFilePaths) {
    std::unique_ptr<QMimeData> data(
        urls({QUrl::fromLocalFile("/tmp/a.pdf"), QUrl("https://example.org/b.png"),
              QUrl::fromLocalFile("/tmp/c d.jpg")}));
    EXPECT_EQ(droppedPaths(data.get()), QStringList({"/tmp/a.pdf", "/tmp/c d.jpg"}));
}

// Enter has to come before drop, as in a real drag: it switches the highlight on, and the drop
// switches it off. Both paths arrive in a single callback, parted by a line break.
TEST(DropView, FilesDroppedOnTheWindowGoAsOneDropFromTheWindow) {
    SessionScope s;
    auto* window = s.controller().ui().window;
    std::unique_ptr<QMimeData> data(
        urls({QUrl::fromLocalFile("/tmp/a.pdf"), QUrl::fromLocalFile("/tmp/b.png")}));
    // The events keep only a pointer to the mime data, so data must outlive them both.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(window->hot());
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    EXPECT_FALSE(window->hot());
    auto drops = callsNamed("goDropFiles");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].args, (std::vector<std::string>{"/tmp/a.pdf\n/tmp/b.png", "0"}));
}

// The data has a URL but no local file, so the enter event is ignored. A drop sent all the same
// finds an empty path list and makes no callback.
TEST(DropView, ALinkGivesNoHighlightAndItsDropDoesNothing) {
    SessionScope s;
    auto* window = s.controller().ui().window;
    std::unique_ptr<QMimeData> data(urls({QUrl("https://example.org/label.pdf")}));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_FALSE(window->hot());
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace ztqt::test
