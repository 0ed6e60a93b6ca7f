/*
 * Checks where the test command takes its size and rotation from, and what it prints and says. The
 * first tests call testSize and printerFlip directly, with string streams in place of the
 * terminal; the last two run the program as a child and compare its output, its exit status and
 * what reached the virtual printer. The cases sit in tables, while cfg and the demo service keep
 * their state from row to row, so a row either resets what it needs or depends on its place.
 */
#include "app/test_command.h"

#include <gmock/gmock.h>
#include <sstream>

#include "app/agent_fixture.h"
#include "app/flips.h"
#include "testkit/child.h"

using ::testing::HasSubstr;

namespace app {
namespace {

using namespace std::chrono_literals;

// Must match the prompt in askPerson to the byte, with its final space and no line break, because
// the whole output is compared.
const std::string kQuestion =
    "Какого размера этикетка в принтере? Ширина×высота в мм, например 58x40 или 100x150: ";

// The demo service and the virtual printer; the record of the fixture is not used.
class TestCommand : public testing::AgentFixture {
protected:
    // Needs cfg.Server to point at the running demo service, so it has to come before serverDown
    // or after the address is restored.
    void pairWithServer() {
        demo.addCode("TEST-CODE");
        ASSERT_FALSE(claimCode(cfg, "TEST-CODE"));
    }
    // Leaves the pairing in place and only makes the calls fail, so the server counts as
    // unreachable and not as one without an entry.
    void serverDown() { cfg.Server = "http://127.0.0.1:1"; }
    void serverKnows(const std::string& id, double w, double h, double gap, bool flip) {
        demo.setPrinterSettings(id, base::Json{{"w", w}, {"h", h}, {"gap", gap}, {"flip", flip}});
    }
};

TEST_F(TestCommand, SizeComesFromTheArgumentTheServerTheSavedCopyOrThePerson) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string sizeText, typed;
        core::LabelSize want;
        std::string source, error;
        bool asked;
    };
    const std::string id = printerID();
    // The demo service keeps what a case told it, so the row that needs no
    // entry for the printer comes first.
    const Case cases[] = {
        {"server without the printer",
         [&] {
             // The saved copy is there to be ignored: the server answers without this printer, so
             // the person is asked, and the typed 43x25 gets a gap of 2.
             cfg.Settings[id] = {100, 150, 2};
         },
         "",
         "43x25\n",
         {43, 25, 2},
         "введён вручную",
         "",
         true},
        {"argument wins",
         [&] { serverKnows(id, 70, 50, 3, false); },
         " 58 Х 40 ",
         "",
         {58, 40, 2},
         "из параметра",
         "",
         false},
        {"bad argument",
         [] {},
         "9x40",
         "",
         {},
         "",
         "размер \"9x40\" не понял: нужно ширина×высота в мм, например 58x40",
         false},
        {"server entry",
         [&] { serverKnows(id, 70, 50, 3, false); },
         "",
         "",
         {70, 50, 3},
         "из настроек принтера в окне приложения",
         "",
         false},
        {"server down, saved copy",
         [&] {
             // With the server out of reach, the same saved 100x150 that the first row ignored is
             // now the answer.
             serverDown();
             cfg.Settings[id] = {100, 150, 2};
         },
         "",
         "",
         {100, 150, 2},
         "из последних настроек (сервер недоступен)",
         "",
         false},
        {"server entry without width",
         [&] { serverKnows(id, 0, 0, 0, true); },
         "",
         "58,5*40",
         {58.5, 40, 2},
         "введён вручную",
         "",
         true},
        {"server down, nothing saved",
         [&] { serverDown(); },
         "",
         " 100x150 \n",
         {100, 150, 2},
         "введён вручную",
         "",
         true},
        {"nothing typed",
         [&] { serverDown(); },
         "",
         "  \n",
         {},
         "",
         "размер не указан — не печатаю, чтобы не сбить подачу",
         true},
        {"typed nonsense",
         [&] { serverDown(); },
         "",
         " большая \n",
         {},
         "",
         "размер \"большая\" не понял — не печатаю",
         true},
    };
    const std::string server = cfg.Server;
    pairWithServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Some rows point cfg.Server at a dead address or fill the saved sizes, and either would
        // change the result of the next row, so both are put back first.
        cfg.Server = server;
        cfg.Settings.clear();
        // An entry for another printer shows that the size is looked up by ID: its 58x30 must not
        // turn up in any row.
        demo.setPrinterSettings("tcp:other", base::Json{{"w", 58}, {"h", 30}});
        c.arrange();
        // A typed line needs no line break at its end: getline still returns "58,5*40", which is
        // read as 58.5 by 40.
        std::istringstream in(c.typed);
        std::ostringstream out;
        auto got = testSize(cfg, id, c.sizeText, in, out);
        // The output stays empty in the rows where the size is settled, or refused, before
        // askPerson is reached.
        EXPECT_EQ(out.str(), c.asked ? kQuestion : "");
        if (!c.error.empty()) {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error().text(), c.error);
            continue;
        }
        ASSERT_TRUE(got) << got.error().text();
        EXPECT_EQ(got->size, c.want);
        EXPECT_EQ(got->source, c.source);
    }
}

TEST_F(TestCommand, UnpairedNeverAsksTheServerOrTheSavedCopy) {
    // A usable copy is saved, yet the question still appears, because testSize looks at the server
    // and the saved sizes only when cfg is paired.
    cfg.Settings[printerID()] = {100, 150, 2};
    std::istringstream in("58x40\n");
    std::ostringstream out;
    auto got = testSize(cfg, printerID(), "", in, out);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->source, "введён вручную");
    EXPECT_EQ(out.str(), kQuestion);
}

TEST_F(TestCommand, RotationFromTheServerElseTheLocalCopy) {
    struct Case {
        const char* name;
        bool paired, serverUp, serverFlip, localFlip;
        bool want;
    };
    // The server's value and the local one differ in every row, so the result shows which was
    // used. In the "unpaired" row the server says rotated and the local copy does not, and the
    // answer is false.
    const Case cases[] = {
        {"server says rotated", true, true, true, false, true},
        {"server says upright", true, true, false, true, false},
        {"server down", true, false, false, true, true},
        {"unpaired", false, true, true, false, false},
        {"unpaired, local copy", false, true, false, true, true},
    };
    const std::string server = cfg.Server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the pairing of the row before. A new pairing has to come before the address is
        // swapped, since the code could not be claimed at a dead address.
        cfg.setAuth("", "");
        if (c.paired) pairWithServer();
        cfg.Server = c.serverUp ? server : "http://127.0.0.1:1";
        serverKnows(printerID(), 58, 40, 2, c.serverFlip);
        saveFlips(c.localFlip ? FlipTable{{printerID(), true}} : FlipTable{});
        EXPECT_EQ(printerFlip(cfg, printerID()), c.want);
    }
    saveFlips({});
    pairWithServer();
    EXPECT_FALSE(printerFlip(cfg, "tcp:unknown")) << "a printer the server has no entry for";
}

TEST_F(TestCommand, PrintsTheLabelFromTheCommandLine) {
    struct Case {
        const char* name;
        bool paired;
        std::vector<std::string> sizeArg;
        std::string out;
        const char* direction;
    };
    const Case cases[] = {
        {"size given, rotation from the local copy",
         false,
         {"58x40"},
         "Этикетка 58x40 мм (из параметра), перевёрнутая.\nОтправлено. Принтер: ready\n",
         "DIRECTION 0"},
        {"size and rotation from the server",
         true,
         {},
         "Этикетка 70.5x50 мм (из настроек принтера в окне приложения).\nОтправлено. Принтер: ready\n",
         "DIRECTION 1"},
    };
    // The two sources disagree on purpose: rotated in the local copy, upright on the server. The
    // unpaired row therefore expects DIRECTION 0 and the paired one DIRECTION 1.
    saveFlips({{printerID(), true}});
    serverKnows(printerID(), 70.5, 50, 3, false);
    size_t printed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing in this test unpairs again, so the unpaired row has to come first.
        if (c.paired) pairWithServer();
        std::vector<std::string> args{"test", printerID()};
        args.insert(args.end(), c.sizeArg.begin(), c.sizeArg.end());
        // The child loads its own configuration, so it sees the pairing and the rotation only as
        // they were saved. The demo service's address reaches it through the environment.
        auto r = testkit::runChild(testkit::agentPath(), args, {"ZENTREL_SERVER=" + cfg.Server});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // Labels add up over the rows: the first row waits for one and the second for two, and
        // back() is the label of the current row.
        auto labels = awaitPrinted(printed + 1);
        ASSERT_EQ(labels.size(), ++printed);
        EXPECT_THAT(labels.back(), HasSubstr(c.direction));
        EXPECT_THAT(labels.back(), HasSubstr("\"TEST "));
    }
}

TEST_F(TestCommand, FailuresEndTheCommand) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out, errEnd;
    };
    // In the second row the child gets no size to read, which counts as an empty answer. The last
    // row fails only after the size line is written, so that line is on standard output while the
    // error goes to standard error.
    const Case cases[] = {
        {"no printer ID",
         {"test"},
         "",
         "Tolvane test ID-принтера [ШxВ] (ID — из Tolvane list, размер в мм)\n"},
        {"no size anywhere",
         {"test", printerID()},
         kQuestion,
         "размер не указан — не печатаю, чтобы не сбить подачу\n"},
        {"bad size",
         {"test", printerID(), "58"},
         "",
         "размер \"58\" не понял: нужно ширина×высота в мм, например 58x40\n"},
        {"printer not there",
         {"test", "tcp:127.0.0.1:1", "58x40"},
         "Этикетка 58x40 мм (из параметра).\n",
         "не напечаталось: нет связи с принтером 127.0.0.1:1: соединение отклонено\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = testkit::runChild(testkit::agentPath(), c.args, {"ZENTREL_SERVER=" + cfg.Server});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        // Only the end is compared, so text that the log puts before the message does not matter.
        EXPECT_TRUE(r.err.ends_with(c.errEnd)) << r.err;
    }
    EXPECT_TRUE(printedJobs().empty());
}

}  // namespace
}  // namespace app
