/*
 * Checks how a drop's target is chosen and worded, and how the stored choice and the user's own
 * settings are written and read back. The target tests hand chooseTarget tables built in memory.
 * The DropConfFile tests go through the save and load functions with a sandbox in place, and look
 * at the raw file where its layout matters.
 */
#include "drop/drop_target.h"

#include <gtest/gtest.h>

#include <thread>

#include "drop/drop_conf.h"
#include "testkit/sandbox.h"

namespace drop {
namespace {

// The gap is fixed at 3, which tells these settings apart from the defaults, whose gap is 2.
printers::PrinterSettings settings(double w, double h, int64_t dpi = 203, std::string protocol = "",
                                   double updated = 0, bool flip = false) {
    printers::PrinterSettings s;
    s.W = w, s.H = h, s.Gap = 3, s.DPI = dpi, s.Protocol = std::move(protocol), s.Updated = updated,
    s.Flip = flip;
    return s;
}

TEST(ChooseTarget, WithoutAnyPrinterAsksForOne) {
    // With no choice and no server entry there is no ID to look anything up by, so the call fails
    // instead of returning a half-filled target.
    auto t = chooseTarget({}, "", {});
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().text(), "Выберите принтер в окне Tolvane.");
}

TEST(ChooseTarget, MergesTheWindowChoiceServerAndOwnSettings) {
    // In the case "own entry with width 0 is missing" the stored entry is dropped whole, not just
    // its width: its 300 dpi and "zpl" vanish too, leaving the default 58 by 40, 203 dpi and a
    // guessed "tspl".
    const struct {
        const char* what;
        printers::PrinterSettingsTable server;
        std::string chosen;
        printers::PrinterSettingsTable local;
        std::string printer, printerFrom, settingsFrom, protocol, protocolFrom;
        double w, h;
        // Compared with dpi(), not with the stored Settings.DPI: a stored 600 comes out as 203.
        int dpi;
    } cases[] = {
        {"newest server setting",
         {{"tcp:a", settings(58, 40, 203, "", 100)}, {"tcp:b", settings(75, 120, 203, "", 200)}},
         "",
         {},
         "tcp:b",
         "app",
         "server",
         "tspl",
         "guess",
         75,
         120,
         203},
        {"ties go to the first ID",
         {{"tcp:b", settings(75, 120, 203, "", 5)}, {"tcp:a", settings(58, 40, 203, "", 5)}},
         "",
         {},
         "tcp:a",
         "app",
         "server",
         "tspl",
         "guess",
         58,
         40,
         203},
        {"chosen without any settings",
         {},
         "usb:VID_0A5F&PID_0001",
         {},
         "usb:VID_0A5F&PID_0001",
         "window",
         "local",
         "zpl",
         "guess",
         58,
         40,
         203},
        {"server language empty, own zpl",
         {{"tcp:a", settings(100, 150, 300, " ")}},
         "tcp:a",
         {{"tcp:a", settings(58, 30, 203, "zpl")}},
         "tcp:a",
         "window",
         "server",
         "zpl",
         "local",
         100,
         150,
         300},
        {"server language wins",
         {{"tcp:a", settings(0, 0, 203, " TSPL\n")}},
         "tcp:a",
         {{"tcp:a", settings(58, 30, 203, "zpl")}},
         "tcp:a",
         "window",
         "server",
         "tspl",
         "server",
         0,
         0,
         203},
        {"own entry with width 0 is missing",
         {},
         "tcp:a",
         {{"tcp:a", settings(0, 30, 300, "zpl")}},
         "tcp:a",
         "window",
         "local",
         "tspl",
         "guess",
         58,
         40,
         203},
        {"own DPI 600 means 203",
         {},
         "tcp:zebra",
         {{"tcp:zebra", settings(43, 25, 600, "tspl")}},
         "tcp:zebra",
         "window",
         "local",
         "tspl",
         "local",
         43,
         25,
         203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = chooseTarget(c.server, c.chosen, c.local);
        // A failed ASSERT leaves the whole test, so the cases after it do not run; it has to stop
        // here because t is dereferenced below.
        ASSERT_TRUE(t) << t.error().text();
        EXPECT_EQ(t->Printer, c.printer);
        EXPECT_EQ(t->PrinterFrom, c.printerFrom);
        EXPECT_EQ(t->SettingsFrom, c.settingsFrom);
        EXPECT_EQ(t->Protocol, c.protocol);
        EXPECT_EQ(t->ProtocolFrom, c.protocolFrom);
        EXPECT_EQ(t->Settings.W, c.w);
        EXPECT_EQ(t->Settings.H, c.h);
        EXPECT_EQ(t->dpi(), c.dpi);
    }
}

TEST(ChooseTarget, DefaultSettingsHaveAGapOfTwo) {
    // An ID found in neither table still gives a usable target, built from the default settings.
    auto t = chooseTarget({}, "tcp:a", {});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->gap(), 2);
    EXPECT_TRUE(t->hasRoll());
}

TEST(TargetLine, DescribesRollLanguageDpiAndFlip) {
    auto own = chooseTarget({}, "tcp:a", {});
    ASSERT_TRUE(own);
    EXPECT_EQ(targetLine(*own), "Рулон 58×40 мм, TSPL.");
    // The choice is empty, so the printer itself comes from the server table, and the server's
    // settings add the second sentence to the line.
    auto server = chooseTarget({{"tcp:a", settings(100, 150, 300, "zpl", 1, true)}}, "", {});
    ASSERT_TRUE(server);
    EXPECT_EQ(targetLine(*server),
              "Рулон 100×150 мм, ZPL, 300 dpi, перевёрнуто. Размер и переворот задаёт окно приложения "
              "Norvessa.");
    auto local300 = chooseTarget({}, "tcp:a", {{"tcp:a", settings(58.5, 40, 300)}});
    ASSERT_TRUE(local300);
    // 58.5 keeps its fraction while 40 shows none. targetParts leaves the first letter small and
    // adds no full stop; targetLine does both.
    EXPECT_EQ(targetParts(*local300), "рулон 58.5×40 мм, TSPL, 300 dpi");
}

TEST(LangOf, AcceptsOnlyTheTwoLanguages) {
    EXPECT_EQ(langOf(" ZPL\n"), "zpl");
    EXPECT_EQ(langOf("tspl"), "tspl");
    // The whole word must match, so a longer name that begins with a known language is refused.
    EXPECT_EQ(langOf("tspl2"), "");
    EXPECT_EQ(langOf(""), "");
}

// googletest builds a new fixture object for each test, so each starts with its own sandbox and
// sees nothing saved by another.
class DropConfFile : public ::testing::Test {
protected:
    testkit::Sandbox sandbox;
};

TEST_F(DropConfFile, KeepsTheLayoutOfTheFile) {
    ASSERT_FALSE(saveDropChoice("tcp:127.0.0.1:9100"));
    // The entry is saved with Updated 77, yet the file below holds 0: the caller's time is not
    // kept for the user's own settings. This second save must also leave the printer choice from
    // the first one in place, since both share one file.
    ASSERT_FALSE(saveLocal("tcp:a", settings(58, 40, 203, "zpl", 77)));
    EXPECT_EQ(testkit::slurp(dropChoicePath()),
              "{\n \"printer\": \"tcp:127.0.0.1:9100\",\n \"local\": {\n  \"tcp:a\": {\n   \"w\": 58,\n   "
              "\"h\": 40,\n"
              "   \"gap\": 3,\n   \"dpi\": 203,\n   \"flip\": false,\n   \"protocol\": \"zpl\",\n   "
              "\"updated\": 0\n  }\n"
              " }\n}");
    EXPECT_EQ(testkit::modeOf(dropChoicePath()), 0600);
    // Clearing the choice must not take the local entries with it.
    ASSERT_FALSE(saveDropChoice(""));
    EXPECT_EQ(loadDropConf().Printer, "");
    EXPECT_EQ(loadDropConf().Local.at("tcp:a").Protocol, "zpl");
}

TEST_F(DropConfFile, BrokenOrMissingFilesReadAsEmpty) {
    EXPECT_TRUE(loadDropConf().Printer.empty());
    // The text breaks off inside "local", after a complete "printer" value. That value must not be
    // used either, as the file does not parse as a whole.
    sandbox.write(dropChoicePath(), "{\"printer\": \"tcp:a\", \"local\": {\"x\": {\"w\": 58");
    EXPECT_TRUE(loadDropConf().Printer.empty());
    // This one parses, but "local" has the wrong type. Only that part reads as empty, and the
    // printer is still found although its key is in upper case.
    sandbox.write(dropChoicePath(), "{\"PRINTER\": \"tcp:a\", \"local\": 5}");
    EXPECT_EQ(loadDropConf().Printer, "tcp:a");
    EXPECT_TRUE(loadDropConf().Local.empty());
}

// The panel starts one task per change; quick changes must all land.
TEST_F(DropConfFile, ConcurrentChangesAllSurvive) {
    // A lost change depends on thread timing, so the race is run ten times. The saved values
    // change with the round, so one left over from an earlier round cannot pass for a new one.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const std::string chosen = "tcp:chosen" + std::to_string(round);
        // Seven threads change the same file. If one read it before another's write and wrote
        // after it, the other's entry would be gone.
        std::vector<std::thread> tasks;
        tasks.emplace_back([&] { EXPECT_FALSE(saveDropChoice(chosen)); });
        // p is captured by value because the loop changes it while the threads run; round stays
        // the same until they are joined.
        for (int p = 0; p < 6; ++p)
            tasks.emplace_back(
                [&, p] { EXPECT_FALSE(saveLocal("tcp:" + std::to_string(p), settings(75 + round, 120))); });
        // Joining comes before the load so that all the changes are in, and before chosen and
        // round, which the threads hold by reference, go away.
        for (auto& t : tasks) t.join();
        const dropConf conf = loadDropConf();
        EXPECT_EQ(conf.Printer, chosen);
        for (int p = 0; p < 6; ++p) {
            const auto it = conf.Local.find("tcp:" + std::to_string(p));
            ASSERT_NE(it, conf.Local.end()) << p;
            EXPECT_EQ(it->second.W, 75 + round);
        }
    }
}

}  // namespace
}  // namespace drop
