// install, pair, status and uninstall on the built agent, over a folder in
// place of /etc and /var/lib and stand-in system tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "demo_service.h"
#include "service/service_box.h"
#include "testkit/http_server.h"

using ::testing::HasSubstr;

namespace {

using servicetest::ServiceBox;
using testkit::slurp;

// The recorded calls are compared as one string, which fixes their order as well: the udev rule is
// applied before systemd is involved, and daemon-reload comes before enable and restart.
TEST(ServiceCommands, InstallWritesTheUnitAndTheRuleAndStartsIt) {
    ServiceBox box;
    auto r = box.service({"install"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Служба Tolvane установлена и запущена"));
    EXPECT_THAT(slurp(box.unitFile()), HasSubstr("ExecStart=" + box.agent() + " background\n"));
    // The service's own update replaces the bundle there.
    EXPECT_THAT(slurp(box.unitFile()), HasSubstr("ReadWritePaths=" + box.bundleFolder() + "\n"));
    EXPECT_THAT(slurp(box.unitFile()), HasSubstr("User=" + box.user() + "\n"));
    // The mode is given explicitly when the file is written; others may read the unit but only its
    // owner may change it.
    EXPECT_EQ(testkit::modeOf(box.unitFile()), 0644);
    EXPECT_THAT(slurp(box.udevRule()), HasSubstr("GROUP=\"lp\""));
    // The account exists already: it only joins lp.
    EXPECT_EQ(
        box.calls(),
        "usermod --append --groups lp " + box.user() +
            "\nudevadm control --reload\nudevadm trigger --subsystem-match=usb --action=change\n"
            "systemctl daemon-reload\nsystemctl enable tolvane.service\nsystemctl restart tolvane.service\n");
}

// The stand-in useradd makes no account: the folder cannot be given to it,
// and nothing is written or started for a user that is not there.
TEST(ServiceCommands, InstallMakesTheSystemAccount) {
    // The variable swaps the service's user for a name the system does not have, so install takes
    // the useradd path.
    ServiceBox box;
    auto r = box.service({"install"}, true, {"ZENTREL_TEST_SERVICE_USER=tolvane-test-none"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("служба не установлена: пользователя tolvane-test-none нет в системе"));
    // The single recorded call shows that install stopped at the account lookup, before udevadm
    // and systemctl.
    EXPECT_EQ(box.calls(), "useradd --system --user-group --home-dir " + box.dataDir() +
                               " --no-create-home --shell /usr/sbin/nologin --groups lp tolvane-test-none\n");
    EXPECT_FALSE(std::filesystem::exists(box.unitFile()));
}

// The folder becomes the service's: one shared with other things is refused
// before anything is changed.
TEST(ServiceCommands, InstallRefusesABundleFolderItDoesNotHaveToItself) {
    ServiceBox box;
    // One foreign file beside the bundle is enough for a refusal, and the message has to name it.
    box.write(box.bundleFolder() + "/notes.txt", "the seller's");
    // Taken after notes.txt is written, so the later comparison shows only what install itself
    // changed.
    const auto before = box.files();
    auto r = box.service({"install"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("служба не установлена: служба не сможет обновляться сама: в " +
                                 box.bundleFolder() + " лежит не только Tolvane (notes.txt)"));
    EXPECT_THAT(r.err, HasSubstr("например /opt/tolvane/Tolvane.app"));
    EXPECT_EQ(box.calls(), "");
    EXPECT_EQ(box.files(), before);
}

TEST(ServiceCommands, AFailingStartIsReported) {
    ServiceBox box;
    // Answers are keyed by the full command line: .err is what the tool prints as its error and
    // .exit its status. The calls before the restart keep succeeding, so the last step is the one
    // that fails.
    box.tools.answer("systemctl restart tolvane.service", "Job for tolvane.service failed\n", ".err");
    box.tools.answer("systemctl restart tolvane.service", "1", ".exit");
    auto r = box.service({"install"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("не запустилась"));
    // The tool's own words must reach the user, not just the fact that it failed.
    EXPECT_THAT(r.err, HasSubstr("Job for tolvane.service failed"));
}

TEST(ServiceCommands, BadInputChangesNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool asRoot;
        const char* said;
    };
    // Rows without root have a correct word and argument count, so they get as far as the root
    // check. The others run as root, so their refusal comes from the input itself or, in the last
    // row, from the missing installation.
    const Case cases[] = {
        {"no word", {}, true, "Tolvane service install | pair КОД | status | uninstall"},
        {"unknown word", {"start"}, true, "неизвестная команда службы \"start\""},
        {"option", {"--help"}, true, "неизвестная команда службы \"--help\""},
        {"install without root", {"install"}, false, "Tolvane service install: нужны права администратора"},
        {"pair without root",
         {"pair", "ABCD-EF23"},
         false,
         "Tolvane service pair: нужны права администратора"},
        {"status without root", {"status"}, false, "Tolvane service status: нужны права администратора"},
        {"uninstall without root",
         {"uninstall"},
         false,
         "Tolvane service uninstall: нужны права администратора"},
        {"pair without a code", {"pair"}, true, "Tolvane service install | pair КОД"},
        {"pair with two codes", {"pair", "A", "B"}, true, "Tolvane service install | pair КОД"},
        {"install with more", {"install", "now"}, true, "Tolvane service install | pair КОД"},
        {"pair before install",
         {"pair", "ABCD-EF23"},
         true,
         "служба не установлена: сначала sudo Tolvane service install"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case keeps the recorded calls and files of one case out of the next.
        ServiceBox box;
        const auto before = box.files();
        auto r = box.service(c.args, c.asRoot);
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(c.said));
        // Refusals belong on the error stream; standard output stays empty.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(box.calls(), "");
        EXPECT_EQ(box.files(), before);
    }
}

// Runs the agent against a local demo service that knows one pairing code. Members are destroyed
// in reverse order, so the HTTP server goes first, before the demo service installed on it.
class PairedService : public ::testing::Test {
protected:
    PairedService() {
        // The demo service is installed before the server starts, so no request can arrive ahead
        // of it.
        demo.install(http.server());
        http.start();
        demo.addCode("ABCD-EF23");
    }
    // The server's address is passed for this one run. The service started later does not get it
    // this way, so pairing has to save it in the configuration.
    testkit::ChildResult pair(const std::string& code) {
        return box.service({"pair", code}, true, {"ZENTREL_SERVER=" + http.url()});
    }
    ServiceBox box;
    demo::Service demo;
    testkit::HttpServer http;
};

TEST_F(PairedService, PairsInTheServiceFolderAndRestartsIt) {
    ASSERT_EQ(box.service({"install"}).status, 0);
    auto r = pair("ABCD-EF23");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Готово: служба привязана. Печать пойдёт сама.\n");
    EXPECT_EQ(demo.devices().size(), 1u);
    const std::string config = slurp(box.dataDir() + "/config.json");
    // The address came in through the environment and must have been written down.
    EXPECT_THAT(config, HasSubstr("\"server\": \"" + http.url() + "\""));
    // The token is the demo service's to choose, so the test only rules out an empty one.
    EXPECT_THAT(config, ::testing::Not(HasSubstr("\"token\": \"\"")));
    // The folder and the configuration with its token are open to their owner alone.
    EXPECT_EQ(testkit::modeOf(box.dataDir()), 0700);
    EXPECT_EQ(testkit::modeOf(box.dataDir() + "/config.json"), 0600);
    EXPECT_THAT(box.calls(), HasSubstr("systemctl try-restart tolvane.service\n"));
    // Nothing of the pairing lands in the desktop's folder of the user.
    EXPECT_FALSE(std::filesystem::exists(box.Sandbox::dataDir() + "/config.json"));
}

TEST_F(PairedService, ACodeForAPairedServiceChangesNothing) {
    ASSERT_EQ(box.service({"install"}).status, 0);
    ASSERT_EQ(pair("ABCD-EF23").status, 0);
    // This code is known to the server too, so the refusal below can only come from the agent
    // finding itself already paired.
    demo.addCode("WXYZ-2345");
    const auto before = box.files();
    const std::string callsBefore = box.calls();
    auto r = pair("WXYZ-2345");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("служба уже привязана — новый код не нужен"));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(demo.devices().size(), 1u);
    EXPECT_EQ(box.files(), before);
    // No new calls means the running service was not restarted for nothing.
    EXPECT_EQ(box.calls(), callsBefore);
}

TEST_F(PairedService, ARefusedCodeIsSaidAndLeavesItUnpaired) {
    ASSERT_EQ(box.service({"install"}).status, 0);
    auto r = pair("NOPE-0000");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("привязка службы не удалась"));
    // Looks for the file and not the folder, because the data folder is made before the code is
    // tried.
    EXPECT_FALSE(std::filesystem::exists(box.dataDir() + "/config.json"));
    // An unpaired service has no new configuration to read, so it must be left running
    // undisturbed.
    EXPECT_THAT(box.calls(), ::testing::Not(HasSubstr("try-restart")));
}

// With no state file the report stops after three lines: the printers, the last label and the last
// failure come from that file. After the install the same command has to show systemd's word for
// the unit.
TEST(ServiceCommands, StatusOfAServiceThatNeverRan) {
    ServiceBox box;
    EXPECT_EQ(
        box.service({"status"}).out,
        "Служба: не установлена — sudo Tolvane service install\nПривязка: нет — sudo Tolvane service pair "
        "КОД\nСвязь с сервером: нет сведений — служба ещё не работала\n");
    ASSERT_EQ(box.service({"install"}).status, 0);
    box.tools.answer("systemctl is-active tolvane.service", "failed\n");
    // Status 3 is what systemctl gives for a unit that is not active; the printed word must be
    // used in spite of it.
    box.tools.answer("systemctl is-active tolvane.service", "3", ".exit");
    auto r = box.service({"status"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Служба: не работает (failed)\n"));
}

TEST(ServiceCommands, UninstallStopsItAndNamesTheDataFolder) {
    ServiceBox box;
    ASSERT_EQ(box.service({"install"}).status, 0);
    // Stands in for a pairing, so that there is data which uninstalling has to leave alone.
    box.write(box.dataDir() + "/config.json", "{}");
    // The calls made by install are cut off below, leaving those of uninstall to compare.
    const std::string installCalls = box.calls();
    auto r = box.service({"uninstall"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Служба Tolvane остановлена и удалена. Её данные остались в " + box.dataDir() +
                         " — удалите папку, если они больше не нужны.\n");
    EXPECT_FALSE(std::filesystem::exists(box.unitFile()));
    EXPECT_FALSE(std::filesystem::exists(box.udevRule()));
    EXPECT_TRUE(std::filesystem::exists(box.dataDir() + "/config.json"));
    // disable --now must come first, while the unit file is still there; both reloads follow the
    // removal of the files.
    EXPECT_EQ(box.calls().substr(installCalls.size()),
              "systemctl disable --now tolvane.service\nsystemctl daemon-reload\nudevadm control --reload\n"
              "udevadm trigger --subsystem-match=usb --action=change\n");
    // A second run finds no unit file and says so instead of failing.
    EXPECT_EQ(box.service({"uninstall"}).out, "Служба Tolvane не установлена.\n");
}

}  // namespace
