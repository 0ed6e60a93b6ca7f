// The test hooks' side in the window: clicks that reach a control only as a
// user's would, and the snapshot files.
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include "native/bridge.h"
#include "native/qt/snapshot.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// Each document puts the window in one state: with paired false, pairOpen chooses between the drop
// panel and the code entry. The busy variants repeat their partner with only busy set, so a
// difference in outcome comes from that flag alone.
const char* kPaired = R"({"paired": true, "busy": false, "menu": ["Привязан к аккаунту, версия 0.8.0"],
  "printers": [{"id": "usb:a", "name": "TSC", "size": "58x40", "flip": true}],
  "sizes": [{"v": "58x40", "t": "58 × 40 мм"}], "target": "usb:a", "drop": {"pairOpen": false}})";
const char* kPairedBusy = R"({"paired": true, "busy": true, "menu": ["Привязан к аккаунту, версия 0.8.0"],
  "printers": [{"id": "usb:a", "name": "TSC", "size": "58x40", "flip": true}],
  "sizes": [{"v": "58x40", "t": "58 × 40 мм"}], "target": "usb:a", "drop": {"pairOpen": false}})";
const char* kPairedNoPrinters = R"({"paired": true, "menu": ["Привязан к аккаунту, версия 0.8.0"],
  "printers": [], "sizes": [], "drop": {"pairOpen": false}})";
const char* kDropPanel = R"({"paired": false, "menu": ["Не привязан"], "drop": {"pairOpen": false}})";
const char* kPairing = R"({"paired": false, "menu": ["Не привязан"], "drop": {"pairOpen": true}})";
const char* kPairingBusy =
    R"({"paired": false, "busy": true, "menu": ["Не привязан"], "drop": {"pairOpen": true}})";

// One line per call, the name and then its arguments, so "goFlip usb:a 0" stands for a call with
// two arguments. goWindowOpened is left out because it tells of the window and not of the control
// clicked.
std::string described(const std::vector<Call>& list) {
    std::string out;
    for (const Call& call : list) {
        if (call.name == "goWindowOpened") continue;
        out += call.name;
        for (const auto& arg : call.args) out += " " + arg;
        out += "\n";
    }
    return out;
}

// An empty expected string means that the click must not reach the go side at all, because the
// control is disabled, hidden or has no such item.
TEST(TestClicks, ReachOnlyWhatAUserCouldClick) {
    struct Case {
        const char* name;
        const char* doc;
        void (*click)();
        const char* calls;
    };
    // The rotation row expects 0 because the document's printer has flip true and a click on a
    // check box toggles it. Show modes 2 and 3 sit on both sides of the limit: the hook drops an
    // index that is not below the pop-up's item count.
    const Case cases[] = {
        {"pairing", kPairing, [] { zt_ui_test_pair("QWER-TY12"); }, "goPair QWER-TY12\n"},
        {"pairing while busy", kPairingBusy, [] { zt_ui_test_pair("QWER-TY12"); }, ""},
        {"connect on the drop panel", kDropPanel, [] { zt_ui_test_connect(); }, "goPairOpen 1\n"},
        {"connect is out of sight once paired", kPaired, [] { zt_ui_test_connect(); }, ""},
        {"rotation", kPaired, [] { zt_ui_test_flip(); }, "goFlip usb:a 0\n"},
        {"rotation while busy", kPairedBusy, [] { zt_ui_test_flip(); }, ""},
        {"rotation without printers", kPairedNoPrinters, [] { zt_ui_test_flip(); }, ""},
        {"help of the main view", kPaired, [] { zt_ui_test_help(); }, "goHelp\n"},
        {"help of the drop panel", kDropPanel, [] { zt_ui_test_help(); }, "goHelp\n"},
        {"help is out of sight while pairing", kPairing, [] { zt_ui_test_help(); }, ""},
        {"show mode", kDropPanel, [] { zt_ui_test_show(2); }, "goShowMode 2\n"},
        {"no such show mode", kDropPanel, [] { zt_ui_test_show(3); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session for each row, so that no view or busy state carries over from the row
        // before.
        SessionScope s;
        s.controller().apply(doc(c.doc));
        // Forgets what applying the document may have recorded, so that only the click's own calls
        // are compared.
        resetCalls();
        c.click();
        // The hook only queues its work for the main thread; without this turn of the event loop
        // nothing would have been clicked yet, and the rows that expect no call would pass for the
        // wrong reason.
        QCoreApplication::processEvents();
        EXPECT_EQ(described(calls()), c.calls);
    }
}

// setText works on a disabled field as well, so it is the hook's own canTouch check that keeps the
// code out. The table above would not notice, since it compares calls and not the field.
TEST(TestClicks, ABusyCodeFieldKeepsItsText) {
    SessionScope s;
    s.controller().apply(doc(kPairingBusy));
    zt_ui_test_pair("QWER-TY12");
    QCoreApplication::processEvents();
    EXPECT_EQ(s.controller().ui().codeField->text(), "");
}

TEST(Snapshot, WritesThePicturesThenTheReport) {
    QTemporaryDir dir;
    SessionScope s;
    s.controller().apply(doc(kDropPanel));
    const QString stem = dir.filePath("shot-1");
    // The byte arrays live only until the end of this statement, which is enough because the hook
    // copies both paths before it queues the work.
    zt_ui_snapshot((stem + ".png").toUtf8().constData(), (stem + "-menu.txt").toUtf8().constData());
    QCoreApplication::processEvents();
    EXPECT_EQ(QImage(stem + ".png").size(), QSize(500, 504));
    // The icon files take their names from the picture's: shot-1.png brings shot-1-dock.png and
    // shot-1-menuicon.png beside it.
    for (const auto& [suffix, side] : {std::pair{"-dock.png", 256}, {"-menuicon.png", 36}}) {
        QImage icon(stem + suffix);
        EXPECT_EQ(icon.size(), QSize(side, side)) << suffix;
        EXPECT_TRUE(icon.hasAlphaChannel()) << suffix;
    }
    QFile report(stem + "-menu.txt");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The file must equal a report built now, so nothing may change the controller between the
    // snapshot and this line.
    EXPECT_EQ(QString::fromUtf8(report.readAll()), snapshotReport(s.controller()));
    // The four are the window's picture, the two icons and the report.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4) << "no temporary file is left";
}

TEST(Snapshot, ReportsTheTrayAsItShowsAndAMaskIconAsTemplate) {
    struct Case {
        const char* name;
        bool tray;
        const char* line;
    };
    // Both rows expect the same line: the answer of trayAvailable must not change what the report
    // says about the icon.
    const Case cases[] = {
        {"with a tray", true, "на деле: Док есть, значок в строке меню виден\n"},
        {"without a tray, the model", false, "на деле: Док есть, значок в строке меню виден\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerOptions options;
        options.trayAvailable = [tray = c.tray] { return tray; };
        SessionScope s(options);
        s.controller().launch();
        EXPECT_TRUE(snapshotReport(s.controller()).contains(c.line));
        EXPECT_TRUE(s.controller().tray()->isVisible()) << "asked to show, for a tray that starts later";
    }
    SessionScope s;
    QPixmap mask(18, 18);
    mask.fill(Qt::black);
    QIcon icon(mask);
    // The mask flag, not the black pixels, is what makes the report call the icon a template.
    icon.setIsMask(true);
    s.controller().tray()->setIcon(icon);
    EXPECT_TRUE(snapshotReport(s.controller())
                    .contains("значок строки меню: 18x18 точек, шаблон да, пиксели 18x18\n"));
}

TEST(Snapshot, ReportsTheLastNoticeAndWhatEachPageLastShowed) {
    SessionScope s;
    s.controller().launch();
    const QString plain = snapshotReport(s.controller());
    EXPECT_FALSE(plain.contains("уведомление: ")) << "no line while no notice came";
    EXPECT_FALSE(plain.contains("окно ")) << "no line before a page opens";
    // In this session noticeTitle only stores the text for the report. The second notice
    // overwrites the first, so just the second is expected below.
    s.controller().noticeTitle("Новость", "Текст", "");
    s.controller().noticeTitle("Вторая", "И ещё 1.", "https://tolvane.ru/n#top");
    // The address is reported without its fragment, cut at the first "#": "profile?x=1#me#too"
    // becomes "profile?x=1". The notice's link above keeps its "#top".
    s.controller().openWeb(1, "http://127.0.0.1:1/profile?x=1#me#too", "Мои данные");
    s.controller().openWeb(0, "http://127.0.0.1:1/chat", "Старый заголовок");
    // Opening page 0 again replaces both its title and its address.
    s.controller().openWeb(0, "http://127.0.0.1:1/chat?again#end", "Чат с Tolvane");
    // openWeb turns a file address away before it reaches the page, so page 0 must still report
    // the chat.
    s.controller().openWeb(0, "file:///etc/passwd", "Чужое");
    const QString report = snapshotReport(s.controller());
    // One unbroken string checks the order too: the notice, then the pages by number, although
    // page 1 was opened first.
    EXPECT_TRUE(
        report.contains("у значка «»\n"
                        "уведомление: Вторая — И ещё 1. (https://tolvane.ru/n#top)\n"
                        "окно 0: «Чат с Tolvane», адрес http://127.0.0.1:1/chat?again\n"
                        "окно 1: «Мои данные», адрес http://127.0.0.1:1/profile?x=1\n"
                        "меню Дока:\n"))
        << report.toStdString();
}

}  // namespace
}  // namespace ztqt::test
