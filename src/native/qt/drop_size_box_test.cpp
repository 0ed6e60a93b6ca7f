/*
 * Checks the size box with real keyboard focus, where Return reaches the controller through the
 * line edit's own signal instead of a direct handler call. A second apply() plays the core's
 * answer to the size sent. What matters is which text the box shows afterwards, the user's or the
 * document's.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// The only printer is already selected by "sel" 0, so the automatic choice stays out of the
// recorded calls. The fields left out here, "flip" and "proto", read as false and 0.
base::Json unpairedWithSize(const char* size, const char* line) {
    return {{"paired", false},
            {"drop",
             {{"printers", {{{"id", "usb:a"}, {"title", "TSC"}}}},
              {"sel", 0},
              {"size", size},
              {"sizes", {"58 × 40", "100 × 150"}},
              {"sizeOn", true},
              {"protoOn", true},
              {"line", line}}}};
}

// The box keeps its focus after Return, as it does for a seller who typed in it.
QLineEdit* focusedSizeBox(ZTController& c) {
    // A widget gets keyboard focus only in an active window, so the window is shown and waited for
    // first. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    QWidget* window = c.ui().window;
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    QLineEdit* edit = c.ui().dropSize->lineEdit();
    edit->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    return edit;
}

// One key press per character, Cyrillic included.
void type(QLineEdit* edit, const QString& text) {
    // The first key then replaces the old size instead of adding to it.
    edit->selectAll();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

void typeAndReturn(QLineEdit* edit, const QString& text) {
    type(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Two refused sizes and one accepted in another spelling. Return clears the modified flag, so the
// next document may overwrite the box even though it keeps focus: "5x5" goes back to "100 × 150",
// and "58х40" becomes "58 × 40".
TEST(DropSizeBox, AfterReturnTheBoxShowsTheSizeInForce) {
    struct Case {
        const char* typed;
        const char* sizeAfter;  // what the core answers with
        const char* line;
    };
    const Case cases[] = {
        {"5x5", "100 × 150", "Такой размер не подходит: ширина от 10 до 120 мм, высота от 10 до 300 мм."},
        {"58 на 40", "100 × 150", "Размер не понял: нужно ширина×высота в мм, например 58×40."},
        {"58х40", "58 × 40", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new session for each case, so the count of sent sizes starts from none.
        SessionScope s;
        s.controller().apply(unpairedWithSize("100 × 150", ""));
        QLineEdit* edit = focusedSizeBox(s.controller());
        typeAndReturn(edit, QString::fromUtf8(c.typed));
        auto sent = callsNamed("goDropSize");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].args[0], c.typed);
        s.controller().apply(unpairedWithSize(c.sizeAfter, c.line));
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.sizeAfter));
        // The label holds the text with break points added, so the expected line is prepared with
        // the same label's font and width.
        EXPECT_EQ(s.controller().ui().dropLine->text(),
                  breakableText(QString::fromUtf8(c.line), s.controller().ui().dropLine->fontMetrics(),
                                s.controller().ui().dropLine->width()));
    }
}

// Without Return the edit is still open: nothing is sent, and the document's size does not replace
// "70x".
TEST(DropSizeBox, TypingNotYetEndedIsLeftAlone) {
    SessionScope s;
    s.controller().apply(unpairedWithSize("100 × 150", ""));
    QLineEdit* edit = focusedSizeBox(s.controller());
    type(edit, "70x");
    s.controller().apply(unpairedWithSize("100 × 150", ""));
    EXPECT_EQ(edit->text(), "70x");
    EXPECT_TRUE(callsNamed("goDropSize").empty());
}

}  // namespace
}  // namespace ztqt::test
