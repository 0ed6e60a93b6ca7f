#include "printers/discover.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <signal.h>

#include <future>

#include "base/clock.h"
#include "printers/cups.h"

#include "printers/list_command.h"
#include "printers/stand_in_tools.h"
#include "testkit/background.h"
#include "testkit/child.h"

namespace printers {
namespace {

std::vector<std::string> ids(const std::vector<PrinterInfo>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.ID);
    return out;
}

void answerQueues(const testing::StandInTools& tools) {
    tools.answer("lpstat -e", "Label_58\nOffice_Fax\nModem\nZebra\n");
    tools.answer("lpstat -v", "device for Label_58: usb://TSC/TE200\ndevice for Modem: fax://ttyS0\n");
}

TEST(Discover, DeviceFilesSorted) {
    testkit::Sandbox box;
    for (const char* name : {"lp2", "lp0", "lp10", "other"}) box.write(box.path("usb/") + name, "");
    EXPECT_EQ(devicePrinters(box.path("usb/lp*")),
              (std::vector<PrinterInfo>{{"dev:" + box.path("usb/lp0"), "dev", box.path("usb/lp0")},
                                        {"dev:" + box.path("usb/lp10"), "dev", box.path("usb/lp10")},
                                        {"dev:" + box.path("usb/lp2"), "dev", box.path("usb/lp2")}}));
    EXPECT_TRUE(devicePrinters(box.path("none/lp*")).empty());
}

TEST(Discover, WaysInOrderWithoutFaxQueues) {
    testkit::Sandbox box;
    testing::StandInTools tools(box);
    answerQueues(tools);
    core::Config cfg;
    cfg.setNetwork(std::vector<std::string>{"10.0.0.5", "[::1]:9101"});
    struct Case {
        const char* usbDirect;
        bool usbListed;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}}) {
        SCOPED_TRACE(c.usbDirect);
        ::setenv("ZENTREL_USB_DIRECT", c.usbDirect, 1);
        ::setenv("ZENTREL_TEST_USB", "XP-365B", 1);
        auto found = ids(Discover(cfg));
        ::unsetenv("ZENTREL_TEST_USB");
        ::unsetenv("ZENTREL_USB_DIRECT");
        std::vector<std::string> want = {"cups:Label_58", "cups:Zebra"};
        for (const auto& d : devicePrinters()) want.push_back(d.ID);
        if (c.usbListed) want.push_back("usb:VID_1FC9&PID_2016#@08400000");
        want.insert(want.end(), {"tcp:10.0.0.5", "tcp:[::1]:9101"});
        EXPECT_EQ(found, want);
    }
}

TEST(Discover, CupsThatCannotBeAskedAddsNothing) {
    testkit::Sandbox box;
    testing::StandInTools tools(box);
    tools.answer("lpstat -e", "lpstat: Bad file descriptor\n", ".err");
    tools.answer("lpstat -e", "1", ".exit");
    core::Config cfg;
    auto found = Discover(cfg);
    for (const auto& p : found) EXPECT_NE(p.Kind, "cups");
}

TEST(Discover, AHungCupsIsLeftAloneForAMinute) {
    using namespace std::chrono_literals;
    testkit::Sandbox box;
    testing::StandInTools tools(box);
    answerQueues(tools);
    const std::string lpstat = tools.dir() + "/lpstat", answering = testkit::slurp(lpstat);
    box.write(lpstat, "#!/bin/sh\necho \"$0 $*\" >> '" + tools.dir() + "/hung.log'\nexec sleep 600\n");
    base::FakeClock clock;
    auto discover = [&] {
        auto run = std::async(std::launch::async, [] { return cupsPrinters(); });
        while (run.wait_for(5ms) != std::future_status::ready) clock.advance(1s);
        return run.get();
    };
    // The first look waits out the listing limit; the ones after it do not ask.
    EXPECT_TRUE(discover().empty());
    EXPECT_FALSE(cupsDescriptions().has_value());
    EXPECT_EQ(testkit::slurp(tools.dir() + "/hung.log"), lpstat + " -e\n");

    // A minute on, CUPS is asked again and, answering now, listed.
    box.write(lpstat, answering);
    clock.advance(61s);
    EXPECT_EQ(ids(cupsPrinters()), (std::vector<std::string>{"cups:Label_58", "cups:Zebra"}));
}

TEST(ListCommand, LinesArePadded) {
    EXPECT_EQ(listLines({{"tcp:10.0.0.5", "tcp", "10.0.0.5"}, {"cups:Label_58", "cups", "Label_58"}}),
              "tcp:10.0.0.5" + std::string(38, ' ') + " tcp      10.0.0.5\n" + "cups:Label_58" +
                  std::string(37, ' ') + " cups     Label_58\n");
    EXPECT_EQ(listLines({}), "");
}

TEST(ListCommand, AgentListsQueuesAndNetworkPrinters) {
    testkit::Sandbox box;
    testing::StandInTools tools(box);
    answerQueues(tools);
    box.write(box.dataDir() + "/config.json", R"({"NETWORK": ["127.0.0.1:9100"], "other": 1})");
    auto r = testkit::runChild(testkit::agentPath(), {"list"}, {"ZENTREL_USB_DIRECT=0"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string want = listLines({{"cups:Label_58", "cups", "Label_58"}, {"cups:Zebra", "cups", "Zebra"}});
    want += listLines(devicePrinters());
    want += listLines({{"tcp:127.0.0.1:9100", "tcp", "127.0.0.1:9100"}});
    EXPECT_EQ(r.out, want);
}

TEST(ListCommand, NothingFoundPrintsNothing) {
    testkit::Sandbox box;
    testing::StandInTools tools(box);
    auto r = testkit::runChild(testkit::agentPath(), {"list"}, {"ZENTREL_USB_DIRECT=0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, listLines(devicePrinters()));
}

TEST(ListCommand, NamesFromOutsideReachTheTerminalEscaped) {
    testkit::Sandbox box;
    testing::StandInTools tools(box);
    tools.answer("lpstat -e", "Label_58\nBad\x1b]0;owned\x07Queue\nC1\u009b2J\nRaw\xff\xfe\n");
    auto r = testkit::runChild(testkit::agentPath(), {"list"}, {"ZENTREL_USB_DIRECT=0"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* escaped :
         {"cups:Label_58 ", " Bad\\x1b]0;owned\\x07Queue\n", " C1\\xc2\\x9b2J\n", " Raw\\xff\\xfe\n"})
        EXPECT_NE(r.out.find(escaped), std::string::npos) << escaped << "\n" << r.out;
    for (const char* raw : {"\x1b", "\x07", "\u009b", "\xff"})
        EXPECT_EQ(r.out.find(raw), std::string::npos) << r.out;
}

TEST(ListCommand, AnAgentEndedBySignalEndsTheToolItWaitsOn) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        testkit::Sandbox box;
        testing::StandInTools tools(box);
        const std::string pidFile = box.path("lpstat.pid");
        box.write(tools.dir() + "/lpstat", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 1000\n");
        testkit::Background agent(testkit::agentPath(), {"list"}, {"ZENTREL_USB_DIRECT=0"}, box.path("out"));
        ASSERT_TRUE(testkit::waitUntil([&] { return !testkit::slurp(pidFile).empty(); }));
        ::kill(agent.pid(), sig);
        ASSERT_TRUE(testkit::waitUntil([&] { return !agent.running(); }, std::chrono::seconds(5)));
        EXPECT_EQ(agent.stop(), 128 + sig);
        EXPECT_TRUE(
            testkit::waitUntil([&] { return testkit::processEnded(pidFile); }, std::chrono::seconds(5)));
    }
}

// A service manager takes an end by SIGTERM for a clean stop, an exit status
// of 143 for a failure.
TEST(ListCommand, TheAgentEndsByTheSignalItself) {
    testkit::Sandbox box;
    testing::StandInTools tools(box);
    const std::string pidFile = box.path("lpstat.pid");
    box.write(tools.dir() + "/lpstat", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 1000\n");
    auto agent =
        testkit::spawnChild(testkit::agentPath(), {"list"},
                            testkit::environmentWith({"ZENTREL_USB_DIRECT=0"}), {.file = box.path("out")});
    ASSERT_TRUE(agent);
    ASSERT_TRUE(testkit::waitUntil([&] { return !testkit::slurp(pidFile).empty(); }));
    ::kill(*agent, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(*agent, &status, 0), *agent);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace printers
