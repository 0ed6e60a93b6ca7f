/*
 * Drives the window's menu bar through a full controller session and checks its titles, shortcuts,
 * place above the content and the effect of its items. Menus and items are found by their visible
 * Russian text, so a renamed title breaks the lookups of several tests as well as the title check.
 * Tests trigger the found action directly, without popping up a menu, then read the outcome from
 * the widgets in ui() or from a counter set as the quit option. No session is shared between
 * tests.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "native/qt/drop_view.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// Flattens a menu into one list, with "----" for a separator, so a single comparison covers texts,
// order and grouping.
QStringList titles(const QList<QAction*>& actions) {
    QStringList out;
    for (const QAction* a : actions) out << (a->isSeparator() ? "----" : a->text());
    return out;
}

QMenu* menuTitled(ZTController& c, const QString& title) {
    for (QAction* a : c.ui().menuBar->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

// Gives null when either the menu or the item is missing, so a caller that goes on to use the
// result needs both titles to match exactly, ellipsis included.
QAction* item(ZTController& c, const QString& menu, const QString& title) {
    QMenu* m = menuTitled(c, menu);
    if (!m) return nullptr;
    for (QAction* a : m->actions())
        if (a->text() == title) return a;
    return nullptr;
}

TEST(MainMenu, HasTheApplicationEditAndWindowMenus) {
    SessionScope s;
    auto& c = s.controller();
    EXPECT_EQ(titles(c.ui().menuBar->actions()), QStringList({"Tolvane", "Правка", "Окно", "Справка"}));
    EXPECT_EQ(titles(menuTitled(c, "Tolvane")->actions()),
              QStringList({"Удалить Tolvane…", "----", "Скрыть Tolvane", "----", "Завершить Tolvane"}));
    EXPECT_EQ(titles(menuTitled(c, "Правка")->actions()),
              QStringList({"Вырезать", "Скопировать", "Вставить", "Выделить всё"}));
    EXPECT_EQ(titles(menuTitled(c, "Окно")->actions()), QStringList({"Свернуть", "Закрыть"}));
    EXPECT_EQ(titles(menuTitled(c, "Справка")->actions()),
              QStringList({"Справка Tolvane", "О программе Tolvane"}));
}

// The paired view has no text field to cut from or paste into.
TEST(MainMenu, TheEditMenuShowsOnlyWithTextFields) {
    SessionScope s;
    auto& c = s.controller();
    // Asks the menu's action, which is its entry in the bar; the menu widget itself is hidden
    // whenever it is not popped up.
    auto editShown = [&] { return menuTitled(c, "Правка")->menuAction()->isVisible(); };
    c.apply(base::Json::parse(R"({"paired": true, "drop": {}})"));
    EXPECT_FALSE(editShown());
    // The same session goes from paired to unpaired, so the menu has to come back and not only
    // start out right.
    c.apply(base::Json::parse(R"({"paired": false, "drop": {"pairOpen": true}})"));
    EXPECT_TRUE(editShown());
}

TEST(MainMenu, SellerHelpSaysHowToPairDropAndUninstall) {
    SessionScope s;
    item(s.controller(), "Справка", "Справка Tolvane")->trigger();
    auto* box = s.controller().ui().window->findChild<QMessageBox*>("sellerHelp");
    ASSERT_NE(box, nullptr);
    // Joined, so the test does not care which of the box's two texts holds a phrase.
    QString shown = box->text() + "\n" + box->informativeText();
    for (const char* part :
         {"перетащите", "«Подключить Norvessa»", "«Помочь с печатью»", "«Удалить Tolvane…»"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part;
    box->accept();
}

TEST(MainMenu, ItemsTakeCtrlWhereTheOtherPlatformTakesCommand) {
    struct Case {
        const char* menu;
        const char* title;
        const char* key;
    };
    const Case cases[] = {
        {"Справка", "О программе Tolvane", ""},
        {"Справка", "Справка Tolvane", "F1"},
        {"Tolvane", "Удалить Tolvane…", ""},
        {"Tolvane", "Скрыть Tolvane", "Ctrl+H"},
        {"Tolvane", "Завершить Tolvane", "Ctrl+Q"},
        {"Правка", "Вырезать", "Ctrl+X"},
        {"Правка", "Скопировать", "Ctrl+C"},
        {"Правка", "Вставить", "Ctrl+V"},
        {"Правка", "Выделить всё", "Ctrl+A"},
        {"Окно", "Свернуть", "Ctrl+M"},
        {"Окно", "Закрыть", "Ctrl+W"},
    };
    SessionScope s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QAction* action = item(s.controller(), c.menu, c.title);
        ASSERT_NE(action, nullptr);
        // PortableText keeps the key names the same in every locale, where the native form could
        // be translated.
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), c.key);
    }
}

TEST(MainMenu, TheContentKeepsItsFramesBelowTheBar) {
    SessionScope s;
    auto& ui = s.controller().ui();
    int bar = ui.menuBar->height();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(ui.menuBar->geometry(), QRect(0, 0, 500, bar));
    EXPECT_EQ(ui.pairView->mapTo(ui.window, QPoint(0, 0)), QPoint(0, bar));
    // The vertical position is an offset from the bottom turned into one from the top: 504 - 38 -
    // 28 = 438 pixels below the bar, for a list 28 high that ends 38 above the content's lower
    // edge.
    EXPECT_EQ(ui.showPopup->mapTo(ui.window, QPoint(0, 0)), QPoint(94, bar + 504 - 38 - 28));
    EXPECT_EQ(ui.window->height(), bar + 504);
}

// The highlight of a drag is drawn over the bar and the content, which cover
// the window itself, and lets the mouse through to them.
TEST(MainMenu, TheDropHighlightIsDrawnAboveTheBarAndTheContent) {
    SessionScope s;
    ZTDropView* window = s.controller().ui().window;
    // Recognizes the highlight by its behaviour, a direct child that lets the mouse through.
    // isHidden() reads the child's own state, while isVisible() would also need the window to be
    // shown.
    auto overlays = [&] {
        QList<QWidget*> out;
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->testAttribute(Qt::WA_TransparentForMouseEvents) && !child->isHidden()) out << child;
        return out;
    };
    EXPECT_TRUE(overlays().isEmpty());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.pdf")});
    // The event holds only a pointer to the data, so the data has to live until the event has been
    // handled.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    ASSERT_EQ(overlays().size(), 1);
    QWidget* highlight = overlays().first();
    EXPECT_EQ(highlight->geometry(), window->rect());
    // Qt paints later siblings over earlier ones, so being the last child puts the highlight on
    // top.
    EXPECT_EQ(window->children().last(), highlight);
    // childAt() passes over widgets that are transparent for the mouse, so it finds the bar
    // although the highlight covers the same point.
    EXPECT_EQ(window->childAt(QPoint(5, 5)), s.controller().ui().menuBar);
    QDragLeaveEvent leave;
    QApplication::sendEvent(window, &leave);
    EXPECT_TRUE(overlays().isEmpty());
}

TEST(MainMenu, QuitEndsTheApplicationLikeTheTraysItem) {
    int quits = 0;
    auto options = offscreenOptions();
    // The counter stands in for ending the application, so the test process lives on and can count
    // both ways of quitting.
    options.quit = [&] { ++quits; };
    SessionScope s(options);
    item(s.controller(), "Tolvane", "Завершить Tolvane")->trigger();
    EXPECT_EQ(quits, 1);
    // The tray menu is built with its quit item last, after the status lines and the chat and icon
    // items, so last() finds it without its text.
    s.controller().menu()->actions().last()->trigger();
    EXPECT_EQ(quits, 2);
}

TEST(MainMenu, HideAndCloseTakeTheWindowAwayAndTheAgentRunsOn) {
    for (const char* title : {"Скрыть Tolvane", "Закрыть"}) {
        SCOPED_TRACE(title);
        int quits = 0;
        auto options = offscreenOptions();
        options.quit = [&] { ++quits; };
        SessionScope s(options);
        QWidget* window = s.controller().ui().window;
        window->show();
        // One operand is a QString so that the texts are compared; two plain char pointers would
        // compare addresses.
        item(s.controller(), title == QString("Закрыть") ? "Окно" : "Tolvane", title)->trigger();
        EXPECT_TRUE(window->isHidden());
        EXPECT_EQ(quits, 0);
    }
}

TEST(MainMenu, MinimizeMinimizesTheWindow) {
    SessionScope s;
    QWidget* window = s.controller().ui().window;
    window->show();
    item(s.controller(), "Окно", "Свернуть")->trigger();
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
}

TEST(MainMenu, EditItemsActOnTheFocusedField) {
    SessionScope s;
    auto& ui = s.controller().ui();
    ui.window->show();
    ui.window->activateWindow();
    // Keyboard focus reaches a field only in an active window, so the edit items would have
    // nothing to act on before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window));
    ui.codeField->setText("ABCD-EF23");
    ui.codeField->setFocus();
    QMenu* edit = menuTitled(s.controller(), "Правка");
    // Sent by hand, since the menu is never popped up here; the enabled states checked next are
    // those of a menu about to open.
    emit edit->aboutToShow();
    EXPECT_TRUE(item(s.controller(), "Правка", "Выделить всё")->isEnabled());
    item(s.controller(), "Правка", "Выделить всё")->trigger();
    EXPECT_EQ(ui.codeField->selectedText(), "ABCD-EF23");
    // The steps depend on each other: the cut takes what was selected above, and the paste below
    // restores the field from the clipboard that the cut filled.
    item(s.controller(), "Правка", "Вырезать")->trigger();
    EXPECT_EQ(ui.codeField->text(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ABCD-EF23");
    item(s.controller(), "Правка", "Вставить")->trigger();
    EXPECT_EQ(ui.codeField->text(), "ABCD-EF23");
    ui.codeField->clearFocus();
    // With the focus gone the signal is sent again, because the earlier enabled states belong to
    // the focused field.
    emit edit->aboutToShow();
    EXPECT_FALSE(item(s.controller(), "Правка", "Скопировать")->isEnabled());
}

TEST(MainMenu, AboutShowsNameVersionAndLicence) {
    SessionScope s;
    item(s.controller(), "Справка", "О программе Tolvane")->trigger();
    auto boxes = s.controller().ui().window->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    QString shown = boxes[0]->text() + "\n" + boxes[0]->informativeText();
    EXPECT_TRUE(shown.contains("Tolvane")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("0.8.0")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("AGPL-3.0-or-later")) << shown.toStdString();
    // Visible after trigger() has returned: a box run with a blocking exec() would have held the
    // test there until it was closed.
    EXPECT_TRUE(boxes[0]->isVisible());
    boxes[0]->accept();
}

}  // namespace
}  // namespace ztqt::test
