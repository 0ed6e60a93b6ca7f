// The window as a seller meets it: a steady tray menu, the code field after
// a refused code, readable colours, a printer chosen when there is only one.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// Builds the state document of a paired agent, as ZTController::apply() takes it. The menu lines
// become a JSON array of strings, the printer list is empty and the pairing panel is closed. Tests
// that need more set single keys on the result, such as msg and msgFail further down.
base::Json pairedWith(const QStringList& menu, bool chat, int unread = 0) {
    base::Json lines = base::Json::array();
    for (const QString& line : menu) lines.push_back(line.toStdString());
    return {{"paired", true},
            {"menu", lines},
            {"printers", base::Json::array()},
            {"chat", {{"on", chat}, {"line", ""}, {"unread", unread}}},
            {"drop", {{"pairOpen", false}}}};
}

// The list holds pointers, so comparing two of them with == compares identity: equal lists mean
// the same items in the same order, whatever their texts have become.
QList<QAction*> actionsOf(const QMenu* menu) { return menu->actions(); }

// Returns the first top-level item with exactly this text, or null; submenus are not searched.
// Some tests use the null to show that an item is absent.
QAction* titled(const QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->text() == title) return action;
    return nullptr;
}

// The two lists have the same length and differ in the third line alone, so going from one to the
// other needs a new text for one item and no item added or removed.
const QStringList kOnline = {"Привязан к аккаунту, версия 0.8.0", "Принтер: TSC, 58 × 40 мм", "Связь: есть"};
const QStringList kOffline = {"Привязан к аккаунту, версия 0.8.0", "Принтер: TSC, 58 × 40 мм",
                              "Связь: нет, пробую снова"};

TEST(SellerWindow, AnUnchangedDocumentLeavesTheTrayMenuAlone) {
    SessionScope s;
    ZTController& c = s.controller();
    c.apply(pairedWith(kOnline, true));
    // Taken after the first apply(), which may still build the menu up from its starting state.
    // The three repeats that follow must keep both these items and the submenu object.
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
    // Read through the pointer taken before the change, so it proves that the old action got the
    // new text: index 2 is the third menu line.
    EXPECT_EQ(before[2]->text(), "Связь: нет, пробую снова");
    EXPECT_TRUE(titled(c.menu(), "Чат с Tolvane — новый ответ"));
    // chooseShow() refills the menu from the lines the controller keeps, which is a second way
    // into the same code. The items must survive it too, while the tick moves from mode 0 to mode
    // 1.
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
    // The next document has to meet a menu that is really open, so the test stops here if the
    // popup never gets on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.menu()));
    const QList<QAction*> before = actionsOf(c.menu());
    // The chat came on: two more items, but not under the seller's pointer.
    c.apply(pairedWith(kOnline, true));
    EXPECT_EQ(actionsOf(c.menu()), before);
    EXPECT_FALSE(titled(c.menu(), "Мои данные"));
    c.menu()->hide();
    // Runs what the hide left in the event queue before the items are looked at again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(titled(c.menu(), "Мои данные"));
    EXPECT_TRUE(titled(c.menu(), "Чат с Tolvane"));
}

// Builds the document of an unpaired agent with the pairing panel open. The code key is added only
// for a non-null argument, so the other documents lack the key instead of carrying an empty code.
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
    // hasFocus() is true only in the active window, so without this wait the focus checks below
    // would depend on the window system's timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window));
    ui.codeField->setFocus();
    ui.codeField->setText("ABCD-EF23");
    // Busy disables the field, and Qt takes the focus away from a widget that is disabled. The
    // focus checked after the refusal has therefore been given back, not merely kept.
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
    // A progress message comes first to show that text under the field is not coloured by its mere
    // presence; the refusal then changes the same label.
    s.controller().apply(pairing(true, "Проверяю код…"));
    EXPECT_EQ(ui.pairMsg->palette().color(QPalette::WindowText), normal);
    s.controller().apply(pairing(false, "Код не подошёл", "ABCD-EF23"));
    EXPECT_EQ(ui.pairMsg->palette().color(QPalette::WindowText), errorColor(ui.pairView->palette()));
    // Without this, the two colour checks above would also pass if both colours were the same.
    EXPECT_NE(errorColor(ui.pairView->palette()), normal);
}

// Sets just the two roles that the window's texts are judged by. setColor() without a colour group
// covers active, inactive and disabled widgets alike.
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
        // Secondary text is held between two bounds: at least 4.5 against the window so that it
        // can be read, yet below the contrast of the main text so that it still looks fainter.
        EXPECT_GE(contrast(secondaryColor(palette), window), 4.5);
        EXPECT_GE(contrast(errorColor(palette), window), 4.5);
        EXPECT_LT(contrast(secondaryColor(palette), window),
                  contrast(palette.color(QPalette::WindowText), window));
        // Contrast alone would accept a grey, so the error colour must also have more red than
        // green.
        EXPECT_GT(errorColor(palette).red(), errorColor(palette).green());
    }
    // Pins the scale that the 4.5 above is measured on: black against white comes out at about 21.
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 0.01);
}

// Builds the document of an unpaired agent with the pairing panel closed. sel is the index of the
// chosen printer in the list, with -1 for none.
base::Json unpaired(const base::Json& printers, int sel) {
    return {{"paired", false},
            {"drop", {{"printers", printers}, {"sel", sel}, {"sizes", {"58 × 40"}}, {"pairOpen", false}}}};
}

// The status line and the drop panel's line take the error colour from the
// window they sit in, while the document marks their text as a failure.
TEST(SellerWindow, FailuresOnTheStatusAndDropLinesAreInTheErrorColour) {
    // The expected shade is a name and not a colour, because the colour depends on the palette of
    // the label's parent and is worked out inside the loop for each theme.
    enum class Shade { text, error, hint };
    struct Case {
        const char* name;
        base::Json doc;
        bool drop;  // the drop panel's line, else the status line
        Shade shade;
    };
    auto paired = [](const char* msg, bool failed) {
        base::Json d = pairedWith(kOnline, false);
        d["msg"] = msg;
        d["msgFail"] = failed;
        return d;
    };
    // The text goes under "drop", but its failure mark dropFail is a key of the document itself,
    // beside msgFail.
    auto panel = [](const char* line, bool failed) {
        base::Json d = unpaired(base::Json::array(), -1);
        d["drop"]["line"] = line;
        d["dropFail"] = failed;
        return d;
    };
    // The order matters, as one window takes all the documents of a theme in turn. Each line
    // starts with a failure, so the later cases also show that the error colour is taken off
    // again: the status line goes from error to text to hint.
    const Case cases[] = {
        {"a failed label", paired("Пробная этикетка не напечаталась.", true), false, Shade::error},
        {"a printed label", paired("Пробная этикетка ушла на принтер.", false), false, Shade::text},
        {"nothing to report", paired("", false), false, Shade::hint},
        {"a failed drop", panel("«a.pdf» не напечатался.", true), true, Shade::error},
        {"the drop's target", panel("Файлы пойдут на «TSC».", false), true, Shade::text},
    };
    const std::pair<const char*, QPalette> palettes[] = {{"light", lightPalette()}, {"dark", darkPalette()}};
    for (const auto& [theme, palette] : palettes) {
        SessionScope s;
        auto& ui = s.controller().ui();
        // Set on the window before the first document, so the labels' parents have inherited the
        // theme by the time the colours are chosen.
        ui.window->setPalette(palette);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(theme) + ": " + c.name);
            s.controller().apply(c.doc);
            QLabel* label = c.drop ? ui.dropLine : ui.msg;
            // The parent's palette is the reference because the label's own palette carries the
            // colour under test; deriving the expected one from it would compare the label with
            // itself.
            const QPalette& window = label->parentWidget()->palette();
            const QColor want = c.shade == Shade::error  ? errorColor(window)
                                : c.shade == Shade::hint ? secondaryColor(window)
                                                         : window.color(QPalette::WindowText);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), want);
        }
        EXPECT_NE(errorColor(palette), palette.color(QPalette::WindowText));
    }
}

TEST(SellerWindow, TheOnlyPrinterIsChosenForTheSeller) {
    SessionScope s;
    auto& ui = s.controller().ui();
    s.controller().apply(unpaired({{{"id", "usb:a"}, {"title", "TSC"}}}, -1));
    EXPECT_EQ(ui.dropPrinter->currentText(), "TSC");
    // The choice must also reach the Go side, once, as if the seller had picked the printer; a box
    // that merely shows the title would not be enough.
    auto chosen = callsNamed("goDropPrinter");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].args, (std::vector<std::string>{"usb:a", "0"}));
    // Of two, the seller chooses.
    resetCalls();
    // With two printers and sel -1 nothing may be picked. The index stays at -1, which is when a
    // combo box shows its placeholder text.
    s.controller().apply(
        unpaired({{{"id", "usb:a"}, {"title", "TSC"}}, {{"id", "usb:b"}, {"title", "Zebra"}}}, -1));
    EXPECT_EQ(ui.dropPrinter->currentIndex(), -1);
    EXPECT_EQ(ui.dropPrinter->placeholderText(), "Выберите принтер");
    EXPECT_TRUE(callsNamed("goDropPrinter").empty());
}

// The visible Tab stops from the first, as Tab walks them, by their texts.
QStringList tabWalk(QWidget* first) {
    QList<QWidget*> seen{first};
    // The focus chain is a ring through all the window's widgets, so the walk ends on coming back
    // to the first one. Most of the conditions drop widgets Tab would pass over; the focus proxy
    // check keeps a control from being listed twice through its inner parts. isVisibleTo() also
    // works for a window that has not been shown, as in the test below.
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(first->window()) && w->isEnabled() &&
            !w->focusProxy() && !seen.contains(w))
            seen << w;
    QStringList out;
    // The form tells the kinds apart: a button gives its bare text, a combo box "[TSC]", a text
    // field "<ABCD-EF23>". A combo box is named by its first item and not its current one, so the
    // choice made in it does not alter the list.
    for (QWidget* w : seen) {
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            out << button->text();
        else if (auto* box = qobject_cast<QComboBox*>(w))
            out << "[" + box->itemText(0) + "]";
        else if (auto* field = qobject_cast<QLineEdit*>(w))
            out << "<" + field->placeholderText() + ">";
        else
            out << w->metaObject()->className();
    }
    return out;
}

TEST(SellerWindow, TabGoesRowByRowAsTheWindowShows) {
    SessionScope s;
    auto& ui = s.controller().ui();
    s.controller().apply(pairing(false, ""));
    // The show mode box is the last stop in each of the three views walked here, so its name is
    // worked out once, from the first mode's title.
    const QString icon = "[" + showModeTitles()[0] + "]";
    EXPECT_EQ(tabWalk(ui.codeField), QStringList({"<ABCD-EF23>", "Привязать", "Назад", icon}));
    base::Json panel = unpaired({{{"id", "usb:a"}, {"title", "TSC"}}}, 0);
    panel["drop"]["sizeOn"] = panel["drop"]["protoOn"] = true;
    // The same window goes from the code field to the drop panel and then to the main view, so
    // each walk also shows that the stops of the view before it have dropped out.
    s.controller().apply(panel);
    EXPECT_EQ(tabWalk(ui.dropPrinter),
              QStringList({"[TSC]", "[58 × 40]", "Перевернуть", "[Авто]", "Помочь с печатью",
                           "Чат с поддержкой", "Подключить Norvessa", icon}));
    s.controller().apply(doc(R"({"paired": true, "printers": [{"id": "usb:a", "name": "TSC"}],
        "backup": {"on": true}, "chat": {"on": true}, "drop": {}})"));
    EXPECT_EQ(tabWalk(ui.printerPopup),
              QStringList({"[TSC]", "Добавить сетевой принтер…", "[Выберите размер]", "Перевернуть",
                           "Печатать сюда", "Пробная этикетка", "Помочь с печатью", "Выбрать папку…",
                           "Чат с Tolvane", "Мои данные", icon}));
}

TEST(SellerWindow, EveryTabStopShowsItHasTheFocus) {
    SessionScope s;
    auto& ui = s.controller().ui();
    for (QWidget* stop : std::initializer_list<QWidget*>{ui.codeField, ui.pairButton, ui.showPopup}) {
        SCOPED_TRACE(stop->metaObject()->className());
        EXPECT_TRUE(stop->focusPolicy() & Qt::TabFocus);
        ui.window->show();
        ui.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window));
        QImage before = stop->grab().toImage();
        // Many styles draw the focus frame only after the keyboard was used to move the focus. No
        // Tab key is pressed here, so the attribute that Qt would set is set by hand.
        ui.window->setAttribute(Qt::WA_KeyboardFocusChange);
        stop->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(stop->hasFocus());
        // Compares the pictures pixel by pixel, so any visible change counts, whatever the style
        // draws for the focus.
        EXPECT_NE(stop->grab().toImage(), before);
        stop->clearFocus();
    }
}

// Clicks the button of that title in each modal box that opens, in turn.
class Answers : public QObject {
public:
    // The call that opens a box does not return until the box is answered, so the test cannot
    // click by itself. The timer still fires in the box's own event loop and looks for an open box
    // every 10 ms. Create the object before the call that asks.
    explicit Answers(QStringList buttons) : m_buttons(std::move(buttons)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || m_buttons.isEmpty()) return;
            asked << box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == m_buttons.first()) {
                    // Dropped before the click, so that if the click leads straight to another
                    // box, the next tick already looks for the next answer. The return then keeps
                    // the loop from calling first() on a list that may now be empty.
                    m_buttons.removeFirst();
                    b->click();
                    return;
                }
        });
        m_timer.start(10);
    }
    QStringList asked;

private:
    QStringList m_buttons;
    QTimer m_timer;
};

// A throwaway home folder with an installed bundle whose program is a shell script. HOME and
// XDG_DATA_HOME point into it while the object lives, so declare it before the session: it is then
// destroyed after it.
struct FakeInstall {
    QTemporaryDir home;
    QString bundle, ran;
    FakeInstall() {
        bundle = home.filePath("Applications/Tolvane.app");
        QDir().mkpath(bundle + "/Contents/MacOS");
        QDir().mkpath(home.filePath("Applications/.Tolvane-update"));
        ran = home.filePath("ran.txt");
        QFile program(bundle + "/Contents/MacOS/Tolvane");
        program.open(QIODevice::WriteOnly);
        // The script appends its arguments to ran.txt, so the file tells both what the program was
        // called with and how often: one call with uninstall leaves the single line "uninstall".
        program.write(QString("#!/bin/sh\necho \"$@\" >>'%1'\necho 'Автозапуск снят.'\n").arg(ran).toUtf8());
        // The script has to be executable to be started as a program. The file is closed when the
        // constructor ends, before a test can run it.
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", home.path().toUtf8());
        // The desktop's trash folder lies under the data folder, so a trashed bundle lands inside
        // the temporary home.
        qputenv("XDG_DATA_HOME", home.filePath(".local/share").toUtf8());
    }
    ~FakeInstall() {
        qputenv("HOME", oldHome);
        qunsetenv("XDG_DATA_HOME");
    }
    // Default member initializers run before the constructor's body, so this holds the real HOME
    // although the constructor overwrites the variable.
    QByteArray oldHome = qgetenv("HOME");
};

TEST(SellerWindow, UninstallAsksThenRunsTheCommandAndTrashesTheBundle) {
    FakeInstall install;
    bool quit = false;
    ControllerOptions options = offscreenOptions();
    options.program = install.bundle + "/Contents/MacOS/Tolvane";
    // Replaces the real quit with a flag, since quitting would end the test program. Options are
    // moved into the session, so they must be complete before it is opened.
    options.quit = [&] { quit = true; };
    SessionScope s(std::move(options));
    {
        Answers answers({"Отмена"});
        s.controller().uninstall();
        EXPECT_EQ(answers.asked, QStringList({"Удалить Tolvane с этого компьютера?"}));
    }
    // A refusal must leave no trace: the command has not run, the bundle is in its place and the
    // application goes on.
    EXPECT_FALSE(QFile::exists(install.ran));
    EXPECT_TRUE(QFileInfo::exists(install.bundle));
    EXPECT_FALSE(quit);

    Answers answers({"Удалить", "OK"});
    s.controller().uninstall();
    EXPECT_EQ(answers.asked,
              QStringList({"Удалить Tolvane с этого компьютера?", "Tolvane удалён. Программа в Корзине."}));
    QFile ran(install.ran);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    // The whole file is compared, so a second run of the command, or one during the refused
    // attempt, would show as another line.
    EXPECT_EQ(ran.readAll(), "uninstall\n");
    EXPECT_FALSE(QFileInfo::exists(install.bundle));
    EXPECT_FALSE(QFileInfo::exists(install.home.filePath("Applications/.Tolvane-update")));
    EXPECT_TRUE(QFileInfo::exists(
        install.home.filePath(".local/share/Trash/files/Tolvane.app/Contents/MacOS/Tolvane")));
    EXPECT_TRUE(quit);
}

TEST(SellerWindow, QtsOwnTextsAreRussian) {
    SessionScope s;
    // Qt looks its texts up when a box or menu is created, so the catalogues must be installed
    // before the two objects below.
    ASSERT_GE(loadQtTranslations(*QCoreApplication::instance()), 1);
    // The About box's button and a text field's context menu.
    QMessageBox box(QMessageBox::Information, "t", "t", QMessageBox::Ok | QMessageBox::Cancel);
    QStringList buttons;
    for (QAbstractButton* b : box.buttons()) buttons << b->text().remove('&');
    EXPECT_TRUE(buttons.contains("Отмена")) << buttons.join(',').toStdString();
    // createStandardContextMenu() hands the menu over to its caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(s.controller().ui().codeField->createStandardContextMenu());
    QStringList items;
    // Removes what surrounds the words: the mnemonic's ampersand, and the shortcut that follows a
    // tab, so "Выделить всё\tCtrl+A" is compared as "Выделить всё".
    for (QAction* a : menu->actions()) items << a->text().remove('&').section('\t', 0, 0);
    EXPECT_TRUE(items.contains("Выделить всё")) << items.join(',').toStdString();
}

}  // namespace
}  // namespace ztqt::test
