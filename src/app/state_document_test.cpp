/*
 * Checks the window state document by filling in a record, letting it push and reading what the
 * fake bridge received. Two golden tests compare the whole text, so key order and absent keys
 * count too; other tests parse the document and look at single keys. Rendering clears the fields
 * that are sent once, so the number and order of pushes within a test matter.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/backup_side.h"
#include "app/trouble.h"
#include "base/time.h"
#include "native/fake/fake_bridge.h"
#include "testkit/sandbox.h"

namespace app {
namespace {

// Each test starts with an emptied fake bridge and its own sandbox, configuration and record. The
// record only points at the configuration, so a test may fill either directly.
class StateDocument : public ::testing::Test {
protected:
    StateDocument() {
        fake::reset();
        a.cfg = &cfg;
    }
    // The document the record renders now, as the window receives it.
    std::string pushed() {
        // Each call pushes anew, so two calls in a row can give different documents: the first
        // carries a pending code or selection, the second does not.
        a.push();
        auto docs = fake::stateDocuments();
        return docs.empty() ? "" : docs.back();
    }
    // Pushes as well, so it must not come before a golden comparison that expects a key sent once.
    base::Json pushedJson() { return *base::parseJson(pushed()); }

    // Members are destroyed in reverse order: the record goes first, then the configuration it
    // points at, and the sandbox last.
    testkit::Sandbox sandbox;
    core::Config cfg;
    App a;
};

// The entries stand without the enclosing brackets, so a test can add more after them, as the
// paired golden does with 58.5x40.
constexpr const char* kStandardSizes =
    R"({"v":"43x25","t":"43 × 25 мм"},{"v":"58x30","t":"58 × 30 мм"},{"v":"58x40","t":"58 × 40 мм"},)"
    R"({"v":"58x60","t":"58 × 60 мм"},{"v":"75x120","t":"75 × 120 мм"},{"v":"100x100","t":"100 × 100 мм"},)"
    R"({"v":"100x150","t":"100 × 150 мм"})";

// The drop panel's part with no drop.json: the default label and no choice yet.
const std::string kDropDefaults =
    R"("size":"58×40","sizes":["58×40","58×30","75×120","100×150","43×25"],"flip":false,"proto":0,)"
    R"("sizeOn":false,"protoOn":false,"line":"Выберите принтер.","busy":false,"pairOpen":false)";

// The three printers cover a whole-number size, a fractional one and an entry of width 0, which
// shows neither size nor rotation although its Flip is true. The expected target is the tcp
// printer while the selection names the usb one, so a mix-up of the two keys would show.
TEST_F(StateDocument, PairedGolden) {
    a.paired = true;
    a.online = Link::online;
    a.note = "Автозапуск выключен.";
    a.msg = "Готово.";
    a.selectID = "usb:A";
    a.printers = {{"usb:A", "usb", "XP-365B"},
                  {"tcp:10.0.0.5:9100", "tcp", "10.0.0.5:9100"},
                  {"cups:Office_Jet", "cups", "Office_Jet"}};
    a.names = {{"usb:A", "Xprinter XP-365B"}};
    a.trouble.label = "Этикетка с сервера не напечаталась. Принтер выключен.";
    a.trouble.offlineLong = true;
    base::FakeClock clock;
    // The expected text is cut from this same string, so it holds in whichever time zone the test
    // runs: characters 0 to 9 are the day, 11 to 15 the hours and minutes.
    const std::string at = base::rfc3339Local(clock.now());
    a.trace = {at, "usb:A", at.substr(0, 10), 3};
    a.settings = {{"usb:A", {58, 40, 2, 100, true}},
                  {"tcp:10.0.0.5:9100", {58.5, 40, 2, 200, false}},
                  {"cups:Office_Jet", {0, 0, 0, 50, true}}};
    const std::string want =
        std::string(R"({"paired":true,"busy":false,"note":"Автозапуск выключен.",)") +
        R"("menu":["Привязан к аккаунту, версия 0.8.0","Принтер: 10.0.0.5:9100, 58.5 × 40 мм","Связь: есть"],)" +
        R"("conn":"Связь с сервером есть.","pairMsg":"",)" +
        R"("printers":[{"id":"usb:A","name":"Xprinter XP-365B","size":"58x40","flip":true},)" +
        R"({"id":"tcp:10.0.0.5:9100","name":"10.0.0.5:9100","size":"58.5x40","flip":false},)" +
        R"({"id":"cups:Office_Jet","name":"Office Jet","size":"","flip":false}],)" + R"("sizes":[)" +
        kStandardSizes + R"(,{"v":"58.5x40","t":"58.5 × 40 мм"}],)" +
        R"("target":"tcp:10.0.0.5:9100","select":"usb:A","backup":{"on":false},"chat":{"on":false,"line":"","unread":0},)" +
        R"("msg":"Готово.","helpBusy":false,"netAdd":{"busy":false,"ok":false,"line":""},)" +
        R"("drop":{"printers":[{"id":"usb:A","title":"Xprinter XP-365B"},)" +
        R"({"id":"tcp:10.0.0.5:9100","title":"10.0.0.5:9100"},{"id":"cups:Office_Jet","title":"Office Jet"}],)" +
        R"("sel":-1,)" + kDropDefaults + "}," +
        R"("warning":"Этикетка с сервера не напечаталась. Принтер выключен.\nНет связи с сервером больше )" +
        R"(минуты, пробую снова.",)" + R"("lastPrint":"Этикеток сегодня: 3, последняя в )" +
        at.substr(11, 5) + R"( на «Xprinter XP-365B».","msgFail":false,"dropFail":false})";
    // The golden comparison has to be the first push, because it uses up the selection; the line
    // after it pushes a second time and finds the key gone.
    EXPECT_EQ(pushed(), want);
    EXPECT_FALSE(pushedJson().contains("select")) << "select is sent once";
}

// There are no printers and the link is offline, yet msg stays as it is, because the USB hint is
// for paired agents only. The "conn" key is absent, and the menu has its single line.
TEST_F(StateDocument, UnpairedGolden) {
    a.pairing.msg = "Этот компьютер отвязан от аккаунта, нужен новый код.";
    a.pairing.code = "abcd-ef23";
    a.online = Link::offline;
    a.msg = "не показывается как подсказка";
    const std::string want =
        std::string(R"({"paired":false,"busy":false,"note":"","menu":["Не привязан"],)") +
        R"("pairMsg":"Этот компьютер отвязан от аккаунта, нужен новый код.","code":"abcd-ef23",)" +
        R"("printers":[],"sizes":[)" + kStandardSizes + R"(],"target":"",)" +
        R"("backup":{"on":false},"chat":{"on":false,"line":"","unread":0},)" +
        R"("msg":"не показывается как подсказка","helpBusy":false,)" +
        R"("netAdd":{"busy":false,"ok":false,"line":""},)" + R"("drop":{"printers":[],"sel":-1,)" +
        kDropDefaults + R"(},"warning":"","lastPrint":"","msgFail":false,"dropFail":false})";
    EXPECT_EQ(pushed(), want);
    EXPECT_FALSE(pushedJson().contains("code")) << "code is sent once";
}

// With no printers the second menu line stays the same, so only the connection line differs: two
// lines while connecting, three once the state is known.
TEST_F(StateDocument, MenuFollowsTheConnection) {
    struct Case {
        Link online;
        std::vector<std::string> menu;
        std::string conn;
    };
    const Case cases[] = {
        {Link::connecting,
         {"Привязан к аккаунту, версия 0.8.0", "Принтер не выбран"},
         "Соединяюсь с сервером…"},
        {Link::online,
         {"Привязан к аккаунту, версия 0.8.0", "Принтер не выбран", "Связь: есть"},
         "Связь с сервером есть."},
        {Link::offline,
         {"Привязан к аккаунту, версия 0.8.0", "Принтер не выбран", "Связь: нет, пробую снова"},
         "Нет связи с сервером, пробую снова."},
    };
    a.paired = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.online));
        a.online = c.online;
        base::Json doc = pushedJson();
        EXPECT_EQ(doc["menu"].get<std::vector<std::string>>(), c.menu);
        EXPECT_EQ(doc["conn"], c.conn);
        EXPECT_EQ(doc["target"], "");
    }
}

// The cases share one record, so each sets all the fields the status line depends on. The case
// with the changed msg must stay last, because the check after the loop looks at the helpMsg it
// leaves behind.
TEST_F(StateDocument, UsbHintGivesWayToADiagnosticsResult) {
    const std::string hint = "Принтеров не видно. Подключите термопринтер кабелем USB и включите его.";
    struct Case {
        const char* name;
        bool paired;
        Link online;
        bool printers;
        std::string msg, helpMsg, want;
    };
    // In the last case "Сохранено." differs from the stored "Отчёт отправлен.", so helpMsg is
    // cleared, and a paired, online agent without printers then shows the hint.
    const Case cases[] = {
        {"paired, online, no printers", true, Link::online, false, "Готово.", "", hint},
        {"still connecting", true, Link::connecting, false, "Готово.", "", "Готово."},
        {"a printer is there", true, Link::online, true, "Готово.", "", "Готово."},
        {"unpaired", false, Link::offline, false, "Готово.", "", "Готово."},
        {"diagnostics result kept", true, Link::online, false, "Отчёт отправлен.", "Отчёт отправлен.",
         "Отчёт отправлен."},
        {"msg changed after diagnostics", true, Link::online, false, "Сохранено.", "Отчёт отправлен.", hint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a.paired = c.paired;
        a.online = c.online;
        a.printers.clear();
        if (c.printers) a.printers.push_back({"usb:A", "usb", "A"});
        a.msg = c.msg;
        a.helpMsg = c.helpMsg;
        EXPECT_EQ(pushedJson()["msg"], c.want);
    }
    EXPECT_EQ(a.helpMsg, "") << "the changed msg dropped the diagnostics text";
}

// The status line says whether it reports a failure, and only while it shows it.
TEST_F(StateDocument, TheStatusLineIsMarkedWhileItReportsAFailure) {
    struct Case {
        const char* name;
        std::function<void()> action;
        bool failed;
    };
    // The printed label and the hint cases cause a failure first, so there is a mark that has to
    // go away. In the hint case msg still holds the failed text, but the line shown is the hint,
    // which is not a failure.
    const Case cases[] = {
        {"a server label failed", [&] { labelFailed(a, "Принтер выключен."); }, true},
        {"then one printed",
         [&] {
             labelFailed(a, "Принтер выключен.");
             labelPrinted(a, "usb:A", 1);
         },
         false},
        {"a backup folder refused", [&] { chooseBackupDir(a, "relative/copies"); }, true},
        {"a drop failed", [&] { a.setDrop("«a.pdf» не напечатался.", true); }, true},
        {"a drop in progress", [&] { a.setDrop("Печатаю «a.pdf»…"); }, false},
        {"the USB hint in place of a failure",
         [&] {
             a.setDrop("«a.pdf» не напечатался.", true);
             a.set([](App& r) { r.printers.clear(); });
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a.paired = true;
        a.online = Link::online;
        a.printers = {{"usb:A", "usb", "XP-365B"}};
        // Replaces the message left in the shared record by the case before.
        a.set([](App& r) { r.setMsg("Готово."); });
        c.action();
        // Reads the last document without pushing, so the action must have pushed its own change;
        // pushedJson here would hide a missing push.
        const base::Json doc = *base::parseJson(fake::stateDocuments().back());
        EXPECT_EQ(doc["msgFail"], c.failed) << doc["msg"];
        // The agent is paired, so a drop's text and its failure go to the status line and the drop
        // panel's own mark stays off.
        EXPECT_EQ(doc["dropFail"], false);
    }
}

TEST_F(StateDocument, EverySetPushesTheChangedRecord) {
    a.paired = true;
    // Counting from here leaves out documents pushed earlier; the three sets and the one setDrop
    // below must add exactly four.
    const size_t before = fake::stateDocuments().size();
    a.set([](App& r) { r.busy = true; });
    a.set([](App& r) { r.msg = "Сохраняю…"; });
    a.set([](App&) {});
    a.setDrop("Печатаю…");
    auto docs = fake::stateDocuments();
    ASSERT_EQ(docs.size(), before + 4);
    EXPECT_EQ(base::parseJson(docs[before])->at("busy"), true);
    EXPECT_EQ(base::parseJson(docs[before + 1])->at("msg"), "Сохраняю…");
    EXPECT_EQ(docs[before + 2], docs[before + 1]) << "a push follows a set that changed nothing";
    EXPECT_EQ(base::parseJson(docs[before + 3])->at("msg"), "Печатаю…") << "paired: a drop text goes to msg";
    // Assigned directly, which pushes nothing; it only switches where the next drop text goes,
    // from msg to the drop panel.
    a.paired = false;
    a.setDrop("Готово.");
    EXPECT_EQ(a.dropPanel.text, "Готово.");
}

TEST(SizeKey, ShortestPlainDecimals) {
    EXPECT_EQ(sizeKey(58, 40), "58x40");
    EXPECT_EQ(sizeKey(58.5, 40), "58.5x40");
    EXPECT_EQ(sizeKey(100, 0.25), "100x0.25");
    EXPECT_EQ(shownSize("58.5x40"), "58.5 × 40 мм");
}

}  // namespace
}  // namespace app
