/*
 * Checks how the three show modes set the tray icon and the taskbar entry: with and without a
 * tray, off screen, chosen by call or from the menu, and across a hand-off. Whether a tray exists
 * comes from the options, so the table does not depend on the desktop that runs it. Tests open a
 * session, launch it where the window matters, then read the controller's state; those that count
 * Go calls clear the record just before the step they watch.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QMenu>

#include "native/qt/drop_view.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

ControllerOptions onScreen(int show, bool tray) {
    ControllerOptions options;
    options.show = show;
    options.trayAvailable = [tray] { return tray; };
    return options;
}

TEST(ShowMode, ModesByTrayAvailability) {
    struct Case {
        int show;
        bool tray;
        bool item, taskbar;
    };
    // Modes 0 and 2 give the same result with or without a tray. Mode 1 keeps its taskbar entry
    // when there is no tray, since regularFor(1) then returns true.
    const Case cases[] = {
        {0, true, true, true},  {1, true, true, false}, {2, true, false, true},
        {0, false, true, true}, {1, false, true, true}, {2, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "show " << c.show << " tray " << c.tray);
        SessionScope s(onScreen(c.show, c.tray));
        s.controller().launch();
        s.controller().applyShow();
        EXPECT_EQ(s.controller().itemVisible(), c.item);
        EXPECT_EQ(s.controller().policyRegular(), c.taskbar);
        // The two wishes follow the choice alone: for mode 1 without a tray wantDock() is false
        // while policyRegular() is true.
        EXPECT_EQ(s.controller().wantItem(), c.show != 2);
        EXPECT_EQ(s.controller().wantDock(), c.show != 1);
        bool tool = (s.controller().ui().window->windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
        EXPECT_EQ(tool, !c.taskbar);
    }
}

TEST(ShowMode, AModeOfThreeOrMoreIsTheFirst) {
    SessionScope s(onScreen(7, true));
    EXPECT_EQ(s.controller().show(), 0);
    EXPECT_TRUE(s.controller().policyRegular());
}

TEST(ShowMode, OffscreenHasNoTaskbarEntryAndIconsNeverChange) {
    SessionScope s(offscreenOptions(0));
    s.controller().launch();
    EXPECT_FALSE(s.controller().policyRegular());
    EXPECT_FALSE(s.controller().itemVisible());
    s.controller().chooseShow(2);
    EXPECT_FALSE(s.controller().policyRegular());
    EXPECT_FALSE(s.controller().itemVisible());
    // applyShow() notes the wishes before it returns for an off-screen session, so the choice
    // shows here although nothing was applied.
    EXPECT_FALSE(s.controller().wantItem());
}

TEST(ShowMode, ChoosingAModeAppliesItTicksTheMenuAndSavesIt) {
    SessionScope s(onScreen(0, true));
    s.controller().launch();
    resetCalls();
    s.controller().chooseShow(1);
    EXPECT_FALSE(s.controller().policyRegular());
    // Changing the window flags hides a window, so this checks that setPolicy() showed it again.
    EXPECT_TRUE(s.controller().ui().window->isVisible());
    EXPECT_EQ(s.controller().ui().showPopup->currentIndex(), 1);
    QMenu* submenu = nullptr;
    for (QAction* a : s.controller().menu()->actions())
        if (a->menu()) submenu = a->menu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_FALSE(submenu->actions()[0]->isChecked());
    EXPECT_TRUE(submenu->actions()[1]->isChecked());
    ASSERT_EQ(callsNamed("goShowMode").size(), 1u);
    EXPECT_EQ(callsNamed("goShowMode")[0].args[0], "1");
    // Out of range, so chooseShow() returns before it saves anything and the count stays at one.
    s.controller().chooseShow(5);
    EXPECT_EQ(callsNamed("goShowMode").size(), 1u);
}

TEST(ShowMode, TheSubmenuChoosesByItsItems) {
    SessionScope s(onScreen(0, true));
    QMenu* submenu = nullptr;
    for (QAction* a : s.controller().menu()->actions())
        if (a->menu()) submenu = a->menu();
    ASSERT_NE(submenu, nullptr);
    submenu->actions()[2]->trigger();
    EXPECT_EQ(s.controller().show(), 2);
    EXPECT_FALSE(s.controller().itemVisible());
}

TEST(ShowMode, HandoffHoldsTheChoiceUntilUnhide) {
    SessionScope s(onScreen(0, true));
    s.controller().launch();
    s.controller().hideForHandoff();
    EXPECT_FALSE(s.controller().itemVisible());
    EXPECT_FALSE(s.controller().policyRegular());
    EXPECT_FALSE(s.controller().ui().window->isVisible());
    // During a hand-off the mode is stored, but applyShow() returns at once. unhideAfterHandoff()
    // then brings mode 2 into force: a taskbar entry and no icon.
    s.controller().chooseShow(2);
    EXPECT_EQ(s.controller().show(), 2);
    EXPECT_FALSE(s.controller().policyRegular());
    resetCalls();
    s.controller().reopen();
    EXPECT_TRUE(calls().empty());
    s.controller().unhideAfterHandoff();
    EXPECT_TRUE(s.controller().policyRegular());
    EXPECT_FALSE(s.controller().itemVisible());
    s.controller().reopen();
    EXPECT_EQ(callsNamed("goWindowOpened").size(), 1u);
}

TEST(ShowMode, ClosingTheWindowLeavesTheAgentRunning) {
    SessionScope s(onScreen(0, true));
    s.controller().launch();
    s.controller().ui().window->close();
    EXPECT_FALSE(s.controller().ui().window->isVisible());
    s.controller().reopen();
    EXPECT_TRUE(s.controller().ui().window->isVisible());
}

}  // namespace
}  // namespace ztqt::test
