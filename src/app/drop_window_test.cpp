// The window's side of drops: batches from the window and the taskbar, the
// panel's edits of the own settings, and the panel's part of the document.
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "app/app.h"
#include "app/drop_side.h"
#include "app/printer_doctor.h"
#include "app/trouble.h"
#include "drop/drop_conf.h"
#include "drop/drop_files.h"
#include "drop/drop_panel.h"
#include "drop/drop_ui.h"
#include "native/bridge.h"
#include "native/fake/fake_bridge.h"
#include "testkit/ports.h"
#include "testkit/sandbox.h"

namespace drop {
namespace {

// The tests share the process-wide app::theApp(), so what one leaves behind the next would see.
// SetUp puts back the pairing, the panel, the message and the printer list, but not trouble, trace
// or online: a test that changes those has to put them back itself where it matters.
class DropWindow : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        app::installDropCalls(app::theApp());
        setApp([](app::App& a) {
            a.paired = false;
            a.dropPanel.busy = false;
            a.dropPanel.setText("");
            a.setMsg("");
            a.printers.clear();
            a.names.clear();
        });
    }
    // Runs change with mu held, so change must set fields directly and not call helpers such as
    // dropText() or ui(), which take mu again.
    static void setApp(const std::function<void(app::App&)>& change) {
        std::lock_guard lock(app::theApp().mu);
        change(app::theApp());
    }
    static std::string dropText() {
        std::lock_guard lock(app::theApp().mu);
        return app::theApp().dropPanel.text;
    }
    static std::string currentMsg() {
        std::lock_guard lock(app::theApp().mu);
        return app::theApp().msg;
    }
    // Holds mu through both calls, as dropPanelView asks of its caller. The panel is built anew
    // each time, so a settings file written between two calls shows in the second.
    static base::Json ui() {
        std::lock_guard lock(app::theApp().mu);
        return dropUI(app::dropPanelView(app::theApp()));
    }
    // As a member it is built before SetUp and lives until the test body has ended; each test gets
    // a new fixture and so its own sandbox.
    testkit::Sandbox sandbox;
};

// The refusal comes from beginBatch, which finds busy already true. An empty prints.jsonl shows
// that no file of the batch got as far as the history. The true argument still brings the window
// up once; the next test passes false and expects no such call.
TEST_F(DropWindow, ASecondBatchWhileOneRunsIsRefusedWhole) {
    sandbox.write(sandbox.path("a.zpl"), "^XA^XZ");
    setApp([](app::App& a) { a.dropPanel.busy = true; });
    dropFiles({sandbox.path("a.zpl")}, true);
    EXPECT_EQ(dropText(), "Ещё печатаю прошлые файлы. Перетащите эти, когда закончу.");
    EXPECT_EQ(testkit::slurp(sandbox.dataDir() + "/prints.jsonl"), "");
    EXPECT_EQ(fake::callsNamed("zt_ui_show").size(), 1u);
}

TEST_F(DropWindow, ABatchEndsWithItsSummaryAndFreesThePanel) {
    sandbox.write(sandbox.path("notes.txt"), "hello");
    // The save answers with an error, so false means it went through. The address plays no part in
    // the outcome: the expected line blames the kind of file, not the connection.
    ASSERT_FALSE(saveDropChoice("tcp:127.0.0.1:1"));
    dropFiles({sandbox.path("notes.txt")}, false);
    EXPECT_EQ(dropText(),
              "«notes.txt» не напечатался. Tolvane печатает PDF, PNG, JPG и файлы для принтера ZPL или TSPL, "
              "а этот "
              "файл не из них.");
    EXPECT_TRUE(fake::callsNamed("zt_ui_show").empty());
    // Taken after the dropText() check, because dropText() locks mu as well and this lock lasts to
    // the end of the test.
    std::lock_guard lock(app::theApp().mu);
    EXPECT_FALSE(app::theApp().dropPanel.busy);
}

// The line that says what failed is marked so, in the window's message
// when paired and on the panel's line when not; the next text clears it.
TEST_F(DropWindow, FailureTextsAreMarkedAsFailures) {
    sandbox.write(sandbox.path("notes.txt"), "hello");
    sandbox.write(sandbox.path("a.prn"), "SIZE 58 mm, 40 mm\r\nCLS\r\nPRINT 1\r\n");
    struct Case {
        const char* name;
        bool paired;
        std::function<void()> action;
        // Whether the line the action leaves must carry the failure mark; paired decides which of
        // the two marks that is.
        bool failed;
    };
    const Case cases[] = {
        {"a file that cannot print", false, [&] { dropFiles({sandbox.path("notes.txt")}, false); }, true},
        {"a printed file", false, [&] { dropFiles({sandbox.path("a.prn")}, false); }, false},
        {"a batch while one runs", false,
         [&] {
             // Raises busy by hand to stand for a running batch and lowers it again, since a
             // refused batch does not own the flag and the later cases need it free.
             setApp([](app::App& a) { a.dropPanel.busy = true; });
             dropFiles({sandbox.path("a.prn")}, false);
             setApp([](app::App& a) { a.dropPanel.busy = false; });
         },
         true},
        {"a refused size", false, [] { chooseSize("5x5"); }, true},
        {"a size taken", false, [] { chooseSize("58x40"); }, false},
        {"choosing the printer", false, [] { choosePrinter("dev:/dev/null", ChosenBy::seller); }, false},
        {"paired, a file that cannot print", true, [&] { dropFiles({sandbox.path("notes.txt")}, false); },
         true},
        {"paired, a printed file", true, [&] { dropFiles({sandbox.path("a.prn")}, false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(saveDropChoice("dev:/dev/null"));
        // A failure stands before each case; pairing empties the panel's line.
        setApp([](app::App& a) { a.paired = false; });
        // Unpaired, this refused size leaves a marked failure on the panel's line. A case that
        // expects no mark therefore proves that its action cleared one, not that none was there.
        chooseSize("5x5");
        // A paired case gets its earlier failure here instead: the second argument of setMsg marks
        // the message as failed. An unpaired case starts with an empty, unmarked message.
        setApp([&](app::App& a) {
            a.paired = c.paired;
            if (c.paired) a.dropPanel.setText("");
            a.setMsg(c.paired ? "Не сохранилось: сбой базы" : "", c.paired);
        });
        c.action();
        // Looks at the last document handed to the window, not at the app record, so a case passes
        // only if its action also pushed the new state.
        const base::Json doc = *base::parseJson(fake::stateDocuments().back());
        // Both marks are checked in each case, so a failure on the wrong line is caught too. For
        // "a refused size" msgFail must be false and dropFail true; for the paired file that
        // cannot print it is the other way round.
        EXPECT_EQ(doc["msgFail"], c.paired && c.failed) << doc["msg"];
        EXPECT_EQ(doc["dropFail"], !c.paired && c.failed) << doc["drop"]["line"];
    }
    setApp([](app::App& a) {
        a.paired = false;
        a.setMsg("");
    });
}

// A printer the window chooses for the seller answers only the panel's own
// line; one the seller picks answers any line but a server label's failure.
TEST_F(DropWindow, AChosenPrinterClearsOnlyTheLineItAnswers) {
    sandbox.write(sandbox.path("notes.txt"), "hello");
    ASSERT_FALSE(saveDropChoice("dev:/dev/null"));
    struct Case {
        const char* name;
        bool paired;
        std::function<void()> writeLine;
        // Whether the line survives a choice by the window and one by the seller. A dropped file's
        // failure has true and false: the window's choice leaves it, the seller's empties it.
        bool keptForWindow, keptForSeller;
    };
    // A failed file and a refused size both count as failures, yet the window's choice takes away
    // just the second. The failure mark alone cannot decide this; it matters where the line came
    // from, which is what installDropCalls passes along as LineFrom.
    const Case cases[] = {
        {"a server label failed", true, [] { app::labelFailed(app::theApp(), "Принтер выключен."); }, true,
         true},
        {"paired, a dropped file failed", true, [&] { dropFiles({sandbox.path("notes.txt")}, false); }, true,
         false},
        {"a dropped file failed", false, [&] { dropFiles({sandbox.path("notes.txt")}, false); }, true, false},
        {"paired, the panel refused a size", true, [] { chooseSize("5x5"); }, false, false},
        {"the panel refused a size", false, [] { chooseSize("5x5"); }, false, false},
        {"paired, another action's outcome", true,
         [] { app::theApp().set([](app::App& a) { a.setMsg("Сохранено."); }); }, true, false},
        {"the support line", false, [] { app::theApp().setDrop("Напишите нам."); }, true, false},
    };
    for (const auto& c : cases) {
        // Each line is written afresh for each chooser, because the first choice may already have
        // removed it.
        for (const ChosenBy by : {ChosenBy::window, ChosenBy::seller}) {
            SCOPED_TRACE(std::string(c.name) +
                         (by == ChosenBy::seller ? ", by the seller" : ", by the window"));
            // Has to come before writeLine: pairing decides whether the text lands in the message
            // or on the panel's line, and the checks below read the same one.
            setApp([&](app::App& a) { a.paired = c.paired; });
            c.writeLine();
            const std::string line = c.paired ? currentMsg() : dropText();
            // With an empty line, kept and cleared would look alike and the comparison below would
            // prove nothing.
            ASSERT_FALSE(line.empty());
            choosePrinter("dev:/dev/null", by);
            const bool kept = by == ChosenBy::seller ? c.keptForSeller : c.keptForWindow;
            EXPECT_EQ(c.paired ? currentMsg() : dropText(), kept ? line : "");
            // The failed server label also leaves its mark in trouble, which clearing the two
            // texts does not remove and the next round would inherit.
            setApp([](app::App& a) {
                a.setMsg("");
                a.dropPanel.setText("");
                a.trouble = {};
            });
        }
    }
}

// The failure stands whichever comes first: the failed job or the printer
// the window chooses when the printers change.
TEST_F(DropWindow, AJobFailureOutlastsThePrinterTheWindowChooses) {
    sandbox.write(sandbox.path("notes.txt"), "hello");
    ASSERT_FALSE(saveDropChoice("dev:/dev/null"));
    const auto windowChooses = [] { choosePrinter("dev:/dev/null", ChosenBy::window); };
    struct Case {
        const char* name;
        bool paired;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"a server label", true, [] { app::labelFailed(app::theApp(), "Принтер выключен."); }},
        {"a dropped file", false, [&] { dropFiles({sandbox.path("notes.txt")}, false); }},
    };
    for (const auto& c : cases) {
        // Two failures in two orders make four runs. With the failure first, the choice must leave
        // it alone; with the choice first, the failure must still be written and marked.
        for (const bool failureFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (failureFirst ? ", failed first" : ", chosen first"));
            // The panel's own line stands before: the choice has something to answer.
            setApp([&](app::App& a) { a.paired = c.paired; });
            chooseSize("5x5");
            if (failureFirst) c.fail();
            windowChooses();
            if (!failureFirst) c.fail();
            // Read after both steps, so when the choice comes last this is the state after it, and
            // the mark must have survived along with the text.
            const base::Json doc = *base::parseJson(fake::stateDocuments().back());
            if (c.paired) {
                EXPECT_TRUE(currentMsg().starts_with(app::kJobFailed)) << currentMsg();
                EXPECT_EQ(doc["msgFail"], true);
            } else {
                EXPECT_TRUE(dropText().starts_with("«notes.txt» не напечатался.")) << dropText();
                EXPECT_EQ(doc["dropFail"], true);
            }
            setApp([](app::App& a) {
                a.paired = false;
                a.setMsg("");
                a.dropPanel.setText("");
                a.trouble = {};
            });
        }
    }
}

// Paths are split at line breaks alone, so the space in "/b c.png" stays. The sample has a blank
// line in the middle and a break at the end, and neither adds an entry. It needs no app state,
// hence no fixture.
TEST(DroppedPaths, SkipEmptyLines) {
    EXPECT_EQ(droppedPaths("/a.pdf\n\n/b c.png\n"), (std::vector<std::string>{"/a.pdf", "/b c.png"}));
    EXPECT_TRUE(droppedPaths("").empty());
}

TEST_F(DropWindow, SizeEditsKeepTheGapAndUnchangedOnesWriteNothing) {
    ASSERT_FALSE(saveDropChoice("tcp:a"));
    chooseSize("58x40");
    EXPECT_EQ(testkit::slurp(dropChoicePath()),
              "{\n \"printer\": \"tcp:a\"\n}");  // the defaults: nothing written
    // Stores a whole entry with a gap of its own. The size edit that follows has to read that
    // entry and change two of its fields: 58, 40 and gap 3 become 100, 150 and still gap 3.
    printers::PrinterSettings own = defaultSettings();
    own.Gap = 3;
    ASSERT_FALSE(saveLocal("tcp:a", own));
    // The separator here is the Cyrillic letter, as a Russian keyboard types it; the other tests
    // use the Latin x. Both have to be taken as a size.
    chooseSize("100х150");
    const printers::PrinterSettings after = loadDropConf().Local.at("tcp:a");
    EXPECT_EQ(after.W, 100);
    EXPECT_EQ(after.H, 150);
    EXPECT_EQ(after.Gap, 3);
    EXPECT_EQ(dropText(), "");
    chooseSize("58 на 40");
    EXPECT_EQ(dropText(), "Размер не понял: нужно ширина×высота в мм, например 58×40.");
}

TEST_F(DropWindow, ARefusedSizeSaysWhyAndChangesNothing) {
    struct Case {
        const char* typed;
        const char* line;
    };
    // Two kinds of refusal with different texts. "5x5" and "58x400" are read as sizes but fall
    // outside the limits: 5 is below 10, and 400 is above 300 although the width of 58 fits. "58
    // на 40" is not read as a size at all.
    const Case cases[] = {
        {"5x5", "Такой размер не подходит: ширина от 10 до 120 мм, высота от 10 до 300 мм."},
        {"58x400", "Такой размер не подходит: ширина от 10 до 120 мм, высота от 10 до 300 мм."},
        {"58 на 40", "Размер не понял: нужно ширина×высота в мм, например 58×40."},
    };
    ASSERT_FALSE(saveDropChoice("tcp:a"));
    // Puts a size other than the default in force, so an entry that a refused edit reset to 58 by
    // 40 would show in the checks below.
    chooseSize("100x150");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        chooseSize(c.typed);
        EXPECT_EQ(dropText(), c.line);
        EXPECT_EQ(loadDropConf().Local.at("tcp:a").W, 100);
        EXPECT_EQ(loadDropConf().Local.at("tcp:a").H, 150);
    }
    chooseSize("100x150");
    EXPECT_EQ(dropText(), "") << "the size in force typed again takes the refusal away";
}

TEST_F(DropWindow, EditsWithoutAPrinterAskForOne) {
    // With no choice saved there is no printer to keep the setting under, so the edit must end
    // with the request alone and not create the choice file.
    chooseProtocol(2);
    EXPECT_EQ(dropText(), "Выберите принтер.");
    EXPECT_FALSE(testkit::modeOf(dropChoicePath()) >= 0);
}

TEST_F(DropWindow, LanguageIndexOutOfRangeStartsNothing) {
    ASSERT_FALSE(saveDropChoice("tcp:a"));
    const std::string before = testkit::slurp(dropChoicePath());
    // The indexes in use are 0 to 2, so -1 and 3 are the nearest wrong ones on either side; the
    // others are far out.
    for (int index : {-1, 3, 1000, INT32_MIN}) {
        SCOPED_TRACE(index);
        // The count is compared because a task writes in its own time: the file could still look
        // unchanged right after the call even if one had been started.
        const long long started = app::theApp().tasks.started();
        goDropProto(index);
        EXPECT_EQ(app::theApp().tasks.started(), started) << "no task";
        EXPECT_EQ(testkit::slurp(dropChoicePath()), before);
        EXPECT_EQ(dropText(), "");
    }
}

// Quick edits of one printer each read and write its whole entry; none may undo another.
TEST_F(DropWindow, QuickEditsOfOnePrinterAllLand) {
    ASSERT_FALSE(saveDropChoice("tcp:a"));
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Round 0 sets 100x150, flip on and protocol 1, which is "tspl"; round 1 sets 75x120, flip
        // off and protocol 2, which is "zpl". From then on each edit differs from the round
        // before, so a lost one shows as the old value.
        const bool flip = round % 2 == 0;
        std::thread size([&] { chooseSize(round % 2 ? "75x120" : "100x150"); });
        std::thread turn([&] { changeLocal([flip](printers::PrinterSettings& s) { s.Flip = flip; }); });
        std::thread lang([&] { chooseProtocol(1 + round % 2); });
        // The joins come before the read so that all three edits are finished, and before the
        // round ends because two of the threads use round by reference.
        size.join();
        turn.join();
        lang.join();
        const printers::PrinterSettings s = loadDropConf().Local.at("tcp:a");
        EXPECT_EQ(s.W, round % 2 ? 75 : 100);
        EXPECT_EQ(s.Flip, flip);
        EXPECT_EQ(s.Protocol, round % 2 ? "zpl" : "tspl");
    }
}

TEST_F(DropWindow, PanelListsAChosenPrinterThatIsNotConnectedLast) {
    setApp([](app::App& a) {
        a.printers = {{"cups:Label_One", "cups", "Label_One"}, {"cups:Label_Two", "cups", "Label_Two"}};
        // Both printers carry the same name on purpose of the check below: the title comes from
        // names, not from the printer's own "Label_Two".
        a.names = {{"cups:Label_One", "Склад"}, {"cups:Label_Two", "Склад"}};
    });
    EXPECT_EQ(ui()["sel"], -1);
    EXPECT_EQ(ui()["line"], "Выберите принтер.");
    EXPECT_EQ(ui()["sizeOn"], false);

    // This printer is not among the two in a.printers, so the panel adds it as a third row, index
    // 2, titled with its address and a note that it is not connected. The size becomes editable
    // now that a printer is chosen.
    ASSERT_FALSE(saveDropChoice("tcp:10.0.0.5"));
    const base::Json panel = ui();
    ASSERT_EQ(panel["printers"].size(), 3u);
    EXPECT_EQ(panel["printers"][1]["title"], "Склад");
    EXPECT_EQ(panel["printers"][2]["title"], "10.0.0.5 — не подключён");
    EXPECT_EQ(panel["sel"], 2);
    EXPECT_EQ(panel["size"], "58×40");
    EXPECT_EQ(panel["proto"], 0);  // the guess is not shown
    EXPECT_EQ(panel["sizeOn"], true);
    EXPECT_EQ(panel["line"], "Рулон 58×40 мм, TSPL.");
    EXPECT_EQ(panel["sizes"], base::Json::parse(R"(["58×40","58×30","75×120","100×150","43×25"])"));
}

TEST_F(DropWindow, PanelShowsServerSettingsAndLocksWhatTheServerSets) {
    ASSERT_FALSE(saveDropChoice("cups:Label_One"));
    // The own entry differs from the server's in protocol. The first server entry names none, so
    // the own "zpl" holds and stays editable, while size and rotation come from the server and the
    // size is locked.
    printers::PrinterSettings own = defaultSettings();
    own.Protocol = "zpl";
    ASSERT_FALSE(saveLocal("cups:Label_One", own));
    sandbox.write(
        sandbox.dataDir() + "/printer-settings.json",
        R"({"cups:Label_One": {"w": 100, "h": 150, "gap": 2, "dpi": 300, "flip": true, "updated": 5}})");
    base::Json panel = ui();
    EXPECT_EQ(panel["size"], "100×150");
    EXPECT_EQ(panel["flip"], true);
    EXPECT_EQ(panel["proto"], 2);
    EXPECT_EQ(panel["sizeOn"], false);
    EXPECT_EQ(panel["protoOn"], true);
    EXPECT_EQ(panel["line"],
              "Рулон 100×150 мм, ZPL, 300 dpi, перевёрнуто. Размер и переворот задаёт окно приложения "
              "Norvessa.");

    // Now the server names a protocol as well: its "tspl" wins over the own "zpl", giving index 1
    // instead of 2, and the language is locked too.
    sandbox.write(
        sandbox.dataDir() + "/printer-settings.json",
        R"({"cups:Label_One": {"w": 100, "h": 150, "dpi": 203, "protocol": "tspl", "updated": 5}})");
    panel = ui();
    EXPECT_EQ(panel["proto"], 1);
    EXPECT_EQ(panel["protoOn"], false);
    // A text on the panel's line takes the place of the description of the roll, which shows while
    // the text is empty.
    setApp([](app::App& a) { a.dropPanel.text = "Печатаю «a.pdf»…"; });
    EXPECT_EQ(ui()["line"], "Печатаю «a.pdf»…");
}

}  // namespace
}  // namespace drop

namespace drop {
namespace {

// A drop that fails on its printer: the status line carries the doctor's
// sentence for that printer where it finds a fault, else the printer's own error.
TEST_F(DropWindow, APrinterFailureShowsTheDoctorsSentence) {
    sandbox.write(sandbox.path("a.prn"),
                  "SIZE 58 mm, 40 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"T\"\r\nPRINT 1\r\n");
    // Nothing creates this path in the sandbox, so opening the device fails because the file is
    // missing.
    const std::string missing = sandbox.path("lp7");
    const int gone = testkit::closedPort();
    const std::string address = "127.0.0.1:" + std::to_string(gone);
    struct Case {
        std::string name, printer, want;
    };
    // The three texts open alike with the file's name. In the first two the doctor supplies the
    // rest; in the last the device opens but fails its writes for lack of space, so the write
    // error itself is shown.
    const Case cases[] = {
        {"device file missing", "dev:" + missing,
         "«a.prn» не напечатался. Файла устройства " + missing +
             " нет: принтер отключён или выключен — подключите принтер кабелем USB и включите его, затем "
             "обновите список принтеров."},
        {"printer refusing", "tcp:" + address,
         "«a.prn» не напечатался. Принтер " + address +
             " отклоняет подключение: на этом порту не принимают печать — проверьте адрес и порт принтера "
             "(обычно 9100) в его настройках и перезапустите принтер."},
        // A writable character device the doctor finds nothing wrong with.
        {"the doctor finds nothing", "dev:/dev/full",
         "«a.prn» не напечатался. Ошибка записи в /dev/full: No space left on device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(saveDropChoice(c.printer));
        setApp([&](app::App& a) {
            a.paired = true;
            a.online = app::Link::online;
            a.msg.clear();
            // Splits the ID into kind and name: "dev:/dev/full" gives "dev" and "/dev/full". The
            // fixed offsets fit prefixes of three letters, so a "cups:" case would need others.
            a.printers = {{c.printer, c.printer.substr(0, 3), c.printer.substr(4)}};
        });
        dropFiles({sandbox.path("a.prn")}, false);
        std::string msg;
        {
            std::lock_guard lock(app::theApp().mu);
            msg = app::theApp().stateDocument()["msg"].get<std::string>();
        }
        EXPECT_EQ(msg, c.want);
    }
    setApp([](app::App& a) {
        a.paired = false;
        a.msg.clear();
        a.printers.clear();
    });
}

// A file that printed is the last label and counts today, and the failed
// server label's warning goes: the printer works again.
TEST_F(DropWindow, APrintedFileLeavesItsTraceAndTakesTheWarningAway) {
    // The file holds two PRINT 1 commands, each one label, which is where the 2 in the expected
    // line comes from; one file would otherwise suggest 1.
    sandbox.write(sandbox.path("two.prn"), "SIZE 58 mm, 40 mm\r\nCLS\r\nPRINT 1\r\nCLS\r\nPRINT 1\r\n");
    ASSERT_FALSE(saveDropChoice("dev:/dev/null"));
    // Sets up a past server label failure by hand, already notified, and empties the trace so that
    // today's count starts from nothing.
    setApp([](app::App& a) {
        a.paired = true;
        a.online = app::Link::online;
        a.printers = {{"dev:/dev/null", "dev", "/dev/null"}};
        a.trouble.label = "Этикетка с сервера не напечаталась. Принтер выключен.";
        a.trouble.notified = true;
        a.trace = {};
    });
    dropFiles({sandbox.path("two.prn")}, false);
    base::Json doc;
    {
        std::lock_guard lock(app::theApp().mu);
        doc = app::theApp().stateDocument();
        EXPECT_FALSE(app::theApp().trouble.notified) << "the run is over";
    }
    EXPECT_EQ(doc["warning"], "");
    // The time of the last label stands between the two parts and changes from run to run, so the
    // start and the end are compared separately.
    const std::string lastPrint = doc["lastPrint"].get<std::string>();
    EXPECT_TRUE(lastPrint.starts_with("Этикеток сегодня: 2, последняя в ")) << lastPrint;
    EXPECT_TRUE(lastPrint.ends_with(" на «/dev/null».")) << lastPrint;
    setApp([](app::App& a) {
        a.paired = false;
        a.msg.clear();
        a.printers.clear();
        a.trace = {};
    });
}

}  // namespace
}  // namespace drop
