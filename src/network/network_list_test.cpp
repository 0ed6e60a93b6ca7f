/*
 * Exercises adding and removing entries of the configured network printer list, first through the
 * functions and then through the agent's commands run as child processes. Each test starts from a
 * sandboxed configuration holding a token and the one entry 10.0.0.5. Adding takes two steps in a
 * fixed order: checkNewPrinter judges the typed address and words the answer, and addChecked then
 * stores what was checked. The tests reread the configuration after a change to see what really
 * reached the disk.
 */
#include "network/network_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/data_dir.h"
#include "doctor/network_printers.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"

namespace network {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The constructor's body runs once box and printer are built, and printer is built from box, so
// box has to stay declared before it.
class NetworkList : public ::testing::Test {
protected:
    NetworkList() { box.write(core::configPath(), R"({"token":"t1","network":["10.0.0.5"]})"); }
    // Loads the configuration anew each time, so it shows what was stored and not what a test's
    // own cfg object holds.
    core::Config::NetworkList saved() const { return core::loadConfig().network(); }
    testkit::Sandbox box;
    doctor::testing::RunningPrinter printer{box, vprinter::Behaviour::Normal, 0x04};
};

TEST_F(NetworkList, AReachablePrinterIsAddedAtTheEnd) {
    ASSERT_TRUE(printer.ok());
    core::Config cfg = core::loadConfig();
    // The last argument is the choice behind --anyway: with false the answer depends on reaching
    // the printer, so the line quotes the state it reported.
    Checked checked = checkNewPrinter(cfg, printer.address(), false);
    ASSERT_TRUE(checked.ok) << checked.line;
    EXPECT_EQ(checked.line, "Добавил сетевой принтер " + printer.address() + " (ID tcp:" + printer.address() +
                                "): принтер " + printer.address() + " на связи, состояние «out of paper».");
    ASSERT_FALSE(addChecked(cfg, checked));
    EXPECT_EQ(saved(), (core::Config::NetworkList{{"10.0.0.5", printer.address()}}));
    // The object in memory has to follow the file, or a second call with the same cfg would judge
    // by an outdated list.
    EXPECT_EQ(cfg.network(), saved());
    // Writing the list must leave the other settings in the file as they were.
    EXPECT_EQ(core::loadConfig().token(), "t1");
}

TEST_F(NetworkList, TheSamePrinterTwiceIsRefusedWithoutAConnection) {
    core::Config cfg = core::loadConfig();
    // All three spellings mean the stored entry: a missing port counts as 9100, the blank in front
    // is dropped, and 09100 is read as the number 9100.
    for (const char* typed : {"10.0.0.5", "10.0.0.5:9100", " 10.0.0.5:09100"}) {
        SCOPED_TRACE(typed);
        // Passing true shows that waiving the check does not let a duplicate in.
        Checked checked = checkNewPrinter(cfg, typed, true);
        EXPECT_FALSE(checked.ok);
        EXPECT_THAT(checked.line, HasSubstr("уже в списке (как «10.0.0.5»)"));
    }
    EXPECT_EQ(saved(), (core::Config::NetworkList{{"10.0.0.5"}}));
}

TEST_F(NetworkList, AnUnreachablePrinterOnlyWithAnyway) {
    const std::string gone = doctor::testing::closedAddress();
    core::Config cfg = core::loadConfig();
    Checked refused = checkNewPrinter(cfg, gone, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.line,
              "Не добавил " + gone + ": принтер " + gone +
                  " отклоняет подключение: на этом порту не принимают печать. Проверьте адрес или "
                  "добавьте без проверки (--anyway).");
    EXPECT_EQ(saved(), (core::Config::NetworkList{{"10.0.0.5"}}));

    Checked anyway = checkNewPrinter(cfg, gone, true);
    ASSERT_TRUE(anyway.ok);
    EXPECT_THAT(anyway.line, StartsWith("Добавил сетевой принтер " + gone + " без проверки"));
    ASSERT_FALSE(addChecked(cfg, anyway));
    EXPECT_EQ(saved(), (core::Config::NetworkList{{"10.0.0.5", gone}}));
}

TEST_F(NetworkList, BadInputChangesNothing) {
    core::Config cfg = core::loadConfig();
    // The whole text of the file is compared, so even a rewrite with the same meaning would be
    // noticed.
    const std::string before = testkit::slurp(core::configPath());
    // The last literal is split in two because a hex escape takes every hex digit after it:
    // written together, \x016 would be one character and the digit 6 would be lost.
    for (const char* typed : {"", "http://10.0.0.6", "10.0.0.6:70000", "fe80::1:9100",
                              "10.0.\x01"
                              "6"}) {
        SCOPED_TRACE(typed);
        Checked checked = checkNewPrinter(cfg, typed, true);
        EXPECT_FALSE(checked.ok);
        EXPECT_THAT(checked.line, StartsWith("Не добавил: "));
        EXPECT_FALSE(removePrinter(cfg, typed).ok);
    }
    EXPECT_EQ(testkit::slurp(core::configPath()), before);
}

TEST_F(NetworkList, RemovingKeepsTheOrderOfTheRest) {
    // Replaces the fixture's configuration, and so has to come before loadConfig.
    box.write(core::configPath(), R"({"network":["10.0.0.5","10.0.0.6:9101","10.0.0.7"]})");
    core::Config cfg = core::loadConfig();
    Removed removed = removePrinter(cfg, "10.0.0.6:9101");
    ASSERT_TRUE(removed.ok);
    EXPECT_EQ(removed.line, "Убрал сетевой принтер 10.0.0.6:9101 из списка.");
    EXPECT_EQ(saved(), (core::Config::NetworkList{{"10.0.0.5", "10.0.0.7"}}));
    // Uses the same cfg again: the answer can name only the two remaining entries if the first
    // removal updated the object too.
    Removed missing = removePrinter(cfg, "10.0.0.6:9101");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.line,
              "Принтера 10.0.0.6:9101 нет в списке сетевых принтеров (в списке: 10.0.0.5, 10.0.0.7).");
    // The entry written without its port goes by its port too.
    EXPECT_TRUE(removePrinter(cfg, "10.0.0.5:9100").ok);
    EXPECT_EQ(saved(), (core::Config::NetworkList{{"10.0.0.7"}}));
}

TEST_F(NetworkList, TheCommandsSayOneLineAndAnswerTheirStatus) {
    ASSERT_TRUE(printer.ok());
    const std::string gone = doctor::testing::closedAddress();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* piece;
    };
    const Case cases[] = {
        {{"add-printer", printer.address()}, 0, "Добавил сетевой принтер"},
        {{"add-printer", printer.address()}, 1, "уже в списке"},
        {{"add-printer", gone}, 1, "Не добавил"},
        {{"add-printer", gone, "--anyway"}, 0, "без проверки"},
        {{"add-printer"}, 1, "Tolvane add-printer АДРЕС[:ПОРТ] [--anyway]"},
        {{"add-printer", "http://10.0.0.9"}, 1, "без «tcp:», «http://»"},
        {{"remove-printer", "10.0.0.5"}, 0, "Убрал сетевой принтер 10.0.0.5"},
        {{"remove-printer", "10.0.0.5"}, 1, "нет в списке"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto r = testkit::runChild(testkit::agentPath(), c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        // Success is told on standard output and refusal on standard error; the stream that fits
        // the expected status is the one examined.
        const std::string& said = c.status == 0 ? r.out : r.err;
        EXPECT_THAT(said, HasSubstr(c.piece));
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_EQ(saved(), (core::Config::NetworkList{{printer.address(), gone}}));
    EXPECT_EQ(core::loadConfig().token(), "t1");
}

}  // namespace
}  // namespace network
