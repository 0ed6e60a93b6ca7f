// The window as a seller meets it: a steady tray menu, the code field after
// a refused code, readable colours, a printer chosen when there is only one.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTest>

#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

base::Json pairedWith(const QStringList& menu, bool chat, int unread = 0) {
    base::Json lines = base::Json::array();
    for (const QString& line : menu) lines.push_back(line.toStdString());
    return {{"paired", true},
            {"menu", lines},
            {"printers", base::Json::array()},
            {"chat", {{"on", chat}, {"line", ""}, {"unread", unread}}},
            {"drop", {{"pairOpen", false}}}};
}

QList<QAction*> actionsOf(const QMenu* menu) { return menu->actions(); }

QAction* titled(const QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->text() == title) return action;
    return nullptr;
}

const QStringList kOnline = {"Привязан к аккаунту, версия 0.8.0", "Принтер: TSC, 58 × 40 мм", "Связь: есть"};
const QStringList kOffline = {"Привязан к аккаунту, версия 0.8.0", "Принтер: TSC, 58 × 40 мм",
                              "Связь: нет, пробую снова"};

TEST(SellerWindow, AnUnchangedDocumentLeavesTheTrayMenuAlone) {
    SessionScope s;
    ZTController& c = s.controller();
    c.apply(pairedWith(kOnline, true));
    const QList<QAction*> before = actionsOf(c.menu());
    QMenu* icon = titled(c.menu(), "Значок")->menu();
    for (int second = 0; second < 3; ++second) c.apply(pairedWith(kOnline, true));
    EXPECT_EQ(actionsOf(c.menu()), before);
    EXPECT_EQ(titled(c.menu(), "Значок")->menu(), icon);
}

TEST(SellerWindow, ChangedLinesAndCountsChangeTheirItemsInPlace) {
    SessionScope s;
    ZTController& c = s.controller();
    c.apply(pairedWith(kOnline, true));
    const QList<QAction*> before = actionsOf(c.menu());
    c.apply(pairedWith(kOffline, true, 2));
    EXPECT_EQ(actionsOf(c.menu()), before);
    EXPECT_EQ(before[2]->text(), "Связь: нет, пробую снова");
    EXPECT_TRUE(titled(c.menu(), "Чат с Tolvane — новый ответ"));
    c.chooseShow(1);
    EXPECT_EQ(actionsOf(c.menu()), before);
    const QList<QAction*> modes = titled(c.menu(), "Значок")->menu()->actions();
    EXPECT_FALSE(modes[0]->isChecked());
    EXPECT_TRUE(modes[1]->isChecked());
}

TEST(SellerWindow, AnOpenMenuWaitsForItsCloseBeforeItsItemsChange) {
    SessionScope s;
    ZTController& c = s.controller();
    c.apply(pairedWith(kOnline, false));
    c.menu()->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.menu()));
    const QList<QAction*> before = actionsOf(c.menu());
    // The chat came on: two more items, but not under the seller's pointer.
    c.apply(pairedWith(kOnline, true));
    EXPECT_EQ(actionsOf(c.menu()), before);
    EXPECT_FALSE(titled(c.menu(), "Мои данные"));
    c.menu()->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(titled(c.menu(), "Мои данные"));
    EXPECT_TRUE(titled(c.menu(), "Чат с Tolvane"));
}

base::Json pairing(bool busy, const char* message, const char* code = nullptr) {
    base::Json d = {{"paired", false}, {"busy", busy}, {"pairMsg", message}, {"drop", {{"pairOpen", true}}}};
    if (code) d["code"] = code;
    return d;
}

TEST(SellerWindow, ARefusedCodeKeepsTheFocusWithTheCodeSelected) {
    SessionScope s;
    auto& ui = s.controller().ui();
    s.controller().apply(pairing(false, ""));
    ui.window->show();
    ui.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window));
    ui.codeField->setFocus();
    ui.codeField->setText("ABCD-EF23");
    s.controller().apply(pairing(true, "Проверяю код…"));
    EXPECT_FALSE(ui.codeField->isEnabled());
    s.controller().apply(pairing(false, "Код не подошёл", "ABCD-EF23"));
    EXPECT_TRUE(ui.codeField->hasFocus());
    EXPECT_EQ(ui.codeField->selectedText(), "ABCD-EF23");
    // Typing replaces the old code.
    QTest::keyClicks(ui.codeField, "QW");
    EXPECT_EQ(ui.codeField->text(), "QW");
}

TEST(SellerWindow, FailuresUnderTheCodeFieldAreInTheErrorColour) {
    SessionScope s;
    auto& ui = s.controller().ui();
    const QColor normal = ui.pairView->palette().color(QPalette::WindowText);
    s.controller().apply(pairing(true, "Проверяю код…"));
    EXPECT_EQ(ui.pairMsg->palette().color(QPalette::WindowText), normal);
    s.controller().apply(pairing(false, "Код не подошёл", "ABCD-EF23"));
    EXPECT_EQ(ui.pairMsg->palette().color(QPalette::WindowText), errorColor(ui.pairView->palette()));
    EXPECT_NE(errorColor(ui.pairView->palette()), normal);
}

QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    return dark;
}

QPalette lightPalette() {
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::WindowText, Qt::black);
    return light;
}

TEST(SellerWindow, GreyAndRedTextsReadOnLightAndDarkWindows) {
    const std::pair<const char*, QPalette> palettes[] = {{"light", lightPalette()},
                                                         {"dark", darkPalette()},
                                                         {"style", QApplication::style()->standardPalette()}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        const QColor window = palette.color(QPalette::Window);
        EXPECT_GE(contrast(secondaryColor(palette), window), 4.5);
        EXPECT_GE(contrast(errorColor(palette), window), 4.5);
        EXPECT_LT(contrast(secondaryColor(palette), window),
                  contrast(palette.color(QPalette::WindowText), window));
        EXPECT_GT(errorColor(palette).red(), errorColor(palette).green());
    }
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 0.01);
}

base::Json unpaired(const base::Json& printers, int sel) {
    return {{"paired", false},
            {"drop", {{"printers", printers}, {"sel", sel}, {"sizes", {"58 × 40"}}, {"pairOpen", false}}}};
}

TEST(SellerWindow, TheOnlyPrinterIsChosenForTheSeller) {
    SessionScope s;
    auto& ui = s.controller().ui();
    s.controller().apply(unpaired({{{"id", "usb:a"}, {"title", "TSC"}}}, -1));
    EXPECT_EQ(ui.dropPrinter->currentText(), "TSC");
    auto chosen = callsNamed("goDropPrinter");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].args, std::vector<std::string>{"usb:a"});
    // Of two, the seller chooses.
    resetCalls();
    s.controller().apply(
        unpaired({{{"id", "usb:a"}, {"title", "TSC"}}, {{"id", "usb:b"}, {"title", "Zebra"}}}, -1));
    EXPECT_EQ(ui.dropPrinter->currentIndex(), -1);
    EXPECT_TRUE(callsNamed("goDropPrinter").empty());
}

}  // namespace
}  // namespace ztqt::test
