// A failure seen from the tray: the warning mark and tooltip the document
// asks for, the paired window's last-print line, and the failure's
// notification through the notification service, whose click shows the window.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include "native/bridge.h"
#include "native/qt/drop_view.h"
#include "native/qt/notifier.h"
#include "native/qt/notify_server.h"
#include "native/qt/private_bus.h"
#include "native/qt/snapshot.h"
#include "native/qt/test_session.h"
#include "native/qt/tray_badge.h"

namespace ztqt::test {

namespace {

const QString kWarning = "Этикетка с сервера не напечаталась. Принтер выключен — включите его.";
const QString kLastPrint = "Этикеток сегодня: 3, последняя в 14:05 на «XP-365B».";

// Inside the warning triangle over the bottom right corner, beside its "!".
QColor triangle(const QIcon& icon) { return icon.pixmap(32, 32).toImage().pixelColor(26, 28); }
// Inside the count's disc, right of a single digit. At side 32 the triangle starts near y 10.9, so
// this pixel at y 6 keeps the disc's colour when both marks are drawn.
QColor disc(const QIcon& icon) { return icon.pixmap(32, 32).toImage().pixelColor(28, 6); }

// A paired document with the fields under test set. Empty strings stand for no warning and no
// print yet, and an unread count of 0 for no badge.
base::Json paired(const QString& warning, const QString& lastPrint, int unread = 0) {
    base::Json d = doc(R"({"paired": true, "chat": {"on": true, "line": ""}})");
    d["chat"]["unread"] = unread;
    d["warning"] = warning.toStdString();
    d["lastPrint"] = lastPrint.toStdString();
    return d;
}

}  // namespace

TEST(TrayState, TheWarningMarksTheIconAndTheTooltipSaysWhatIsWrong) {
    struct Case {
        const char* name;
        QString warning, lastPrint;
        int unread;
        bool mark;
        QString tip, report;
    };
    // The rows run in order on one session, so each also tests the change from the row before. In
    // the third the warning stays the same, so noteTray leaves the icon alone and the new count
    // has to bring the redraw. In the last the mark must go while the count stays. The report puts
    // " / " where the tooltip has a line break.
    const Case cases[] = {
        {"nothing yet", "", "", 0, false, "Tolvane",
         "значок в трее: предупреждение нет, подсказка «Tolvane»"},
        {"a label failed", kWarning, "", 0, true, "Tolvane\n" + kWarning,
         "значок в трее: предупреждение есть, подсказка «Tolvane / " + kWarning + "»"},
        {"and a chat answer", kWarning, kLastPrint, 2, true, "Tolvane\n" + kWarning + "\n" + kLastPrint,
         "значок в трее: предупреждение есть, подсказка «Tolvane / " + kWarning + " / " + kLastPrint + "»"},
        {"the next label printed", "", kLastPrint, 2, false, "Tolvane\n" + kLastPrint,
         "значок в трее: предупреждение нет, подсказка «Tolvane / " + kLastPrint + "»"},
    };
    SessionScope s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.controller().apply(paired(c.warning, c.lastPrint, c.unread));
        const QIcon icon = s.controller().tray()->icon();
        EXPECT_EQ(triangle(icon) == warningColor(), c.mark);
        EXPECT_EQ(disc(icon) == badgeColor(), c.unread > 0) << "the count stays beside the mark";
        EXPECT_EQ(s.controller().tray()->toolTip(), c.tip);
        EXPECT_TRUE(snapshotReport(s.controller()).contains(c.report + "\n")) << c.report.toStdString();
        QLabel* line = s.controller().ui().lastPrint;
        // isVisibleTo answers as if the window were shown, so the line can be checked without
        // opening it.
        EXPECT_EQ(line->isVisibleTo(s.controller().ui().window), !c.lastPrint.isEmpty());
        // The label's text may be wrapped; simplified turns line breaks back into single spaces
        // before the comparison.
        EXPECT_EQ(line->text().simplified(), c.lastPrint);
    }
}

// The line takes room below the connection line and gives it back.
TEST(TrayState, TheLastPrintLineMovesThePrinterRowDown) {
    SessionScope s;
    s.controller().apply(paired("", ""));
    // The row's place without the line, which the last step must restore exactly.
    const int row = s.controller().ui().printerPopup->y();
    const int conn = s.controller().ui().conn->geometry().bottom();
    s.controller().apply(paired("", kLastPrint));
    const QRect line = s.controller().ui().lastPrint->geometry();
    EXPECT_GT(line.top(), conn);
    EXPECT_LT(line.bottom(), s.controller().ui().printerPopup->y());
    EXPECT_GT(s.controller().ui().printerPopup->y(), row);
    s.controller().apply(paired("", ""));
    EXPECT_EQ(s.controller().ui().printerPopup->y(), row);
}

// As the core sends it: the doctor's sentence, no link.
TEST(TrayState, TheFailuresNotificationOpensTheWindow) {
    // The bus and the server are declared before the session, so they are destroyed after it and
    // outlive its notifier.
    PrivateBus bus;
    NotifyServer server(bus.address());
    ASSERT_TRUE(server.registered());
    ControllerOptions options = offscreenOptions();
    // noticeTitle hands a notice to the notifier only when the run is bundled and not off-screen;
    // otherwise it just stores the text and nothing would be posted.
    options.offscreen = false;
    options.bundled = true;
    options.busAddress = bus.address();
    // The tray refuses every message, so it cannot stand in for the notification service.
    options.trayMessage = [](const QString&, const QString&) { return false; };
    SessionScope s(options);
    QSignalSpy posted(&s.controller().notifier(), &Notifier::posted);
    zt_notice("Этикетка с сервера не напечаталась", "Принтер выключен — включите его.", "");
    // The notice is queued for the main thread and then goes over the bus, so the test has to run
    // the event loop until it is posted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.count() == 1; }, 5000));
    ASSERT_EQ(server.calls().size(), 1u);
    EXPECT_EQ(server.calls()[0].summary, "Этикетка с сервера не напечаталась");
    EXPECT_EQ(server.calls()[0].body, "Принтер выключен — включите его.");
    QSignalSpy clicked(&s.controller().notifier(), &Notifier::clicked);
    // The first argument of posted is the notification's id, which tells the server which one to
    // click.
    server.click(posted.at(0).at(0).toUInt());
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 5000));
    // With an empty link there is no page to open, so noticeClicked ends in showWindow, and the
    // window must report its opening once.
    EXPECT_EQ(callsNamed("goWindowOpened").size(), 1u);
    EXPECT_TRUE(s.controller().ui().window->isVisible());
}

}  // namespace ztqt::test
