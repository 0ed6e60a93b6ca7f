/*
 * Checks that every text in the window can be read whole, whatever its length. The tests apply a
 * JSON state to a session's controller, which fills the labels and lays the window out, and then
 * measure the resulting widgets. Two shared checks do the measuring: one compares each wrapping
 * label with the room its text needs, the other compares the widgets' places with those they were
 * first given. The last test leaves the window out and tries the text breaking by itself, with a
 * fixed font size.
 */
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

TEST(WindowTexts, TheDropHintIsTheWholeLinuxSentenceAndFits) {
    SessionScope s;
    s.controller().apply(doc(R"({"paired": false, "drop": {"pairOpen": false}})"));
    QLabel* hint = labelStartingWith(s.controller().ui().dropView, "Перетащите");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(),
              "Перетащите PDF или картинку этикетки в это окно или откройте через «Открыть с помощью» — "
              "Tolvane напечатает её без интернета.");
    // heightForWidth gives the height the wrapped text takes at the label's present width, so a
    // lower label would cut off its last line.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
}

TEST(WindowTexts, TheConnectButtonAndThePairingHeadingNameTheService) {
    SessionScope s;
    auto& ui = s.controller().ui();
    EXPECT_EQ(ui.connectButton->text(), "Подключить Norvessa");
    QLabel* heading = labelStartingWith(ui.pairView, "Привязка");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), "Привязка к аккаунту Norvessa");
}

// Every shown wrapping label holds its whole text: tall enough for its lines,
// and no line runs past its right edge.
void expectEveryTextFits(QWidget* window) {
    // findChildren goes through all depths. isVisibleTo asks whether the label would show if the
    // window did, so the check also works on a window that is not itself on screen.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || !label->wordWrap() || label->text().isEmpty()) continue;
        SCOPED_TRACE(label->text().left(30).toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // The rectangle is as wide as the label but practically endless downwards, so only the
        // width can be exceeded. A single run with no place to break makes the needed width larger
        // than the label's, which a check of the height alone would miss.
        QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                                         Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->width());
    }
}

// What was placed wholly below a view stays below it, and every view stays
// inside its parent.
void expectNothingOverlaps(QWidget* window) {
    for (QWidget* parent : window->findChildren<QWidget*>()) {
        QList<QWidget*> placed;
        // Only direct children share their parent's coordinates, so only they can be compared with
        // one another. Children without a placed frame have no original position to judge by and
        // are left out.
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden() && !placedFrame(child).isNull()) placed << child;
        for (QWidget* upper : placed) {
            EXPECT_LE(upper->geometry().bottom(), parent->height() - 1);
            for (QWidget* lower : placed) {
                QRect a = placedFrame(upper), b = placedFrame(lower);
                // The original frames decide which pairs count: a pair is compared only if the
                // first ended at or above the start of the second. Side by side widgets are
                // skipped, and so is a widget paired with itself, since its own end lies below its
                // start.
                if (a.top() + a.height() > b.top()) continue;
                EXPECT_LE(upper->geometry().bottom(), lower->geometry().top() - 1)
                    << upper->metaObject()->className() << " over " << lower->metaObject()->className();
            }
        }
    }
}

const char* kLongSummary =
    "Напечатал 1 из 3. «Этикетки_для_маркетплейса_Озон_партия_2025-03-07_коробки_с_1_по_40.pdf» не "
    "напечатался: в файле нет ни одной страницы. «Очень длинное имя картинки с товаром для склада на "
    "Садовой улице.png» напечатался, но картинка больше этикетки 58 × 40 мм, край не поместился. "
    "Проверьте, что в принтере рулон 58 × 40 мм, и перетащите файлы ещё раз.";

base::Json withText(const char* section, const QString& text) {
    std::string t = text.toStdString();
    // The base state for texts that belong to a paired window: one printer and no sizes. The text
    // is added to it under the key its label reads.
    base::Json paired = {{"paired", true},
                         {"printers", {{{"id", "usb:a"}, {"name", "TSC"}, {"size", ""}, {"flip", false}}}},
                         {"sizes", base::Json::array()},
                         {"drop", {{"pairOpen", false}}}};
    std::string name = section;
    // These two labels are tested in the unpaired state; pairMsg also needs pairOpen set, as the
    // caller requires the label to be visible.
    if (name == "dropLine") return {{"paired", false}, {"drop", {{"pairOpen", false}, {"line", t}}}};
    if (name == "pairMsg") return {{"paired", false}, {"pairMsg", t}, {"drop", {{"pairOpen", true}}}};
    if (name == "backupStatus") {
        paired["backup"] = {{"on", true}, {"dir", "/home/u"}, {"status", t}};
    } else if (name == "chatLine") {
        paired["chat"] = {{"on", true}, {"line", t}, {"unread", 0}};
    } else {
        // The remaining names, msg, conn and note, are top-level keys of the state, so the area's
        // name serves as the key itself.
        paired[name] = t;
    }
    return paired;
}

// Takes the same names as withText, so one string picks both the state key and the label that
// shows it. Any name not listed yields chatLine; a new area needs a line here as well as in the
// test's list.
QLabel* labelNamed(const Widgets& ui, const std::string& name) {
    if (name == "dropLine") return ui.dropLine;
    if (name == "pairMsg") return ui.pairMsg;
    if (name == "msg") return ui.msg;
    if (name == "conn") return ui.conn;
    if (name == "note") return ui.note;
    if (name == "backupStatus") return ui.backupStatus;
    return ui.chatLine;
}

TEST(WindowTexts, LongTextsGrowTheirAreasAndTheWindowInsteadOfBeingCut) {
    const char* areas[] = {"dropLine", "pairMsg", "msg", "conn", "note", "backupStatus", "chatLine"};
    for (const char* area : areas) {
        SCOPED_TRACE(area);
        // Each area gets a session of its own, so growth caused by one text cannot hide or shift
        // the next.
        SessionScope s;
        auto& ui = s.controller().ui();
        QLabel* label = labelNamed(ui, area);
        // Where a short text stands depends on the font of the texts above it.
        s.controller().apply(withText(area, "Готово."));
        // Measured after a short text was applied, as this is the state the layout must come back
        // to at the end of the round.
        QRect shortFrame = label->geometry();
        int shortHeight = ui.window->height();
        QString text = QString::fromUtf8(kLongSummary) + " " + QString::fromUtf8(kLongSummary);
        s.controller().apply(withText(area, text));
        ASSERT_TRUE(label->isVisibleTo(ui.window));
        // The label holds the text with its break marks added, not the raw string, so the expected
        // value is built with the label's own font and width.
        EXPECT_EQ(label->text(), breakableText(text, label->fontMetrics(), label->width()));
        EXPECT_GT(label->height(), placedFrame(label).height());
        EXPECT_GT(ui.window->height(), shortHeight);
        expectEveryTextFits(ui.window);
        expectNothingOverlaps(ui.window);
        // A short text gives the room back.
        s.controller().apply(withText(area, "Готово."));
        // Growth must not pile up: after the long text the label, its height and the window's
        // height are exactly what they were with the short one.
        EXPECT_EQ(label->geometry(), shortFrame);
        EXPECT_EQ(label->height(), placedFrame(label).height());
        EXPECT_EQ(ui.window->height(), shortHeight);
    }
}

TEST(WindowTexts, ATextLongerThanTheScreenScrolls) {
    SessionScope s;
    auto& ui = s.controller().ui();
    QString text;
    // Sixty copies of the summary need more height than the screen has, so the window has to stop
    // growing and leave the rest to the scroll bar.
    for (int i = 0; i < 60; ++i) text += QString::fromUtf8(kLongSummary) + " ";
    s.controller().apply(withText("dropLine", text));
    int screen = ui.window->screen()->availableGeometry().height();
    EXPECT_LE(ui.window->height(), screen);
    EXPECT_GT(ui.scroll->verticalScrollBar()->maximum(), 0);
    // The visible part keeps its 500 pixels with the scroll bar present; a bar that took its width
    // from the content would wrap every text anew.
    EXPECT_EQ(ui.scroll->viewport()->width(), 500);
    expectEveryTextFits(ui.window);
    expectNothingOverlaps(ui.window);
}

TEST(WindowTexts, AWindowThatGrowsWhileOpenStaysOnTheScreen) {
    auto options = offscreenOptions();
    options.offscreen = false;  // shows the window on the off-screen platform
    SessionScope s(options);
    auto& ui = s.controller().ui();
    s.controller().showWindow();
    QRect area = ui.window->screen()->availableGeometry();
    // move places the frame's top left corner, and a frame of height h at y = bottom - h ends at
    // bottom - 1. One pixel is left below, so any larger growth must push the window up.
    ui.window->move(ui.window->x(), area.bottom() - ui.window->frameGeometry().height());
    int before = ui.window->height();
    s.controller().apply(withText("dropLine", QString::fromUtf8(kLongSummary) + " " + kLongSummary));
    EXPECT_GT(ui.window->height(), before);
    EXPECT_LE(ui.window->frameGeometry().bottom(), area.bottom());
    EXPECT_GE(ui.window->frameGeometry().top(), area.top());
}

TEST(WindowTexts, SizesNeverBreakInsideAndRunsWiderThanALineMayBreak) {
    const QString nb(QChar(0x00A0)), zw(QChar(0x200B));
    QFont font;
    font.setPixelSize(13);
    QFontMetrics metrics(font);
    // The line is exactly as wide as the 16 letters a to p, which sets the border case below: a
    // run of that width stays whole, while the 26 letter alphabet is wider and gets a zero-width
    // space between its letters.
    int width = metrics.horizontalAdvance("abcdefghijklmnop");
    struct Case {
        QString text, shown;
    };
    // Only a space within a size becomes non-breaking. "58 × 40 мм" has three of them and "58×40
    // мм" one; in "размер × 2 и 3 мм" no number stands before the ×, so just "3 мм" is joined.
    const Case cases[] = {
        {"рулон 58 × 40 мм, TSPL.", "рулон 58" + nb + "×" + nb + "40" + nb + "мм, TSPL."},
        {"больше этикетки 58×40 мм, край", "больше этикетки 58×40" + nb + "мм, край"},
        {"на 100 × 150", "на 100" + nb + "×" + nb + "150"},
        {"58,5 × 40", "58,5" + nb + "×" + nb + "40"},
        {"размер × 2 и 3 мм", "размер × 2 и 3" + nb + "мм"},
        {"Готово.", "Готово."},
        {"", ""},
        {"abc abcdefghijklmnop", "abc abcdefghijklmnop"},
        {"a abcdefghijklmnopqrstuvwxyz b",
         "a " + QStringList(QString("abcdefghijklmnopqrstuvwxyz").split("", Qt::SkipEmptyParts)).join(zw) +
             " b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(breakableText(c.text, metrics, width), c.shown);
    }
}

}  // namespace
}  // namespace ztqt::test
