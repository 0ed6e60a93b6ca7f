/*
 * Checks where runMain sends each shape of command line and what it does to the process on the
 * way: umask, environment variables, exit status and log. Routes puts recording entry points into
 * the shared appCalls(), so a test reads off which one was called, with which arguments, and
 * whether its status came back. LaunchTest supplies a working folder with files whose names look
 * like a command and an option. The last test runs the built program itself.
 */
#include "core/launch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "testkit/child.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace core {
namespace {

// Which way runMain sent the arguments, while it is the program's entry points.
struct Routes {
    std::string taken;
    Args args;
    // The entry points capture this object, so they must not outlive it; the destructor takes them
    // out again and copying is ruled out. Drop answers 3 and doctor 1, so a status that runMain
    // replaced with 0 would show.
    Routes() {
        AppCalls& calls = appCalls();
        calls.runApp.set([this](const Args& files) {
            taken = "app";
            args = files;
            return 0;
        });
        calls.dropCLI.set([this](Config&, const Args& paths) {
            taken = "drop";
            args = paths;
            return 3;
        });
        calls.cliTest.set([this](const Args& rest) {
            taken = "test";
            args = rest;
            return 0;
        });
        calls.loginItem.set([this] {
            taken = "loginitem";
            return 0;
        });
        calls.commands["list"].set([this](Config&, const Args& rest) {
            taken = "list";
            args = rest;
            return 0;
        });
        calls.commands["doctor"].set([this](Config&, const Args& rest) {
            taken = "doctor";
            args = rest;
            return 1;  // a fault found: the status is the program's
        });
    }
    ~Routes() {
        AppCalls& calls = appCalls();
        calls.runApp.set({});
        calls.dropCLI.set({});
        calls.cliTest.set({});
        calls.loginItem.set({});
        // Empties the whole command table, not only the two words set above.
        calls.commands.clear();
    }
    Routes(const Routes&) = delete;
    Routes& operator=(const Routes&) = delete;
};

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // File arguments are looked up relative to the current folder, so the tests move into one
        // of their own and go back before the sandbox is removed.
        oldCwd = std::filesystem::current_path();
        std::filesystem::create_directories(sandbox.path("work"));
        std::filesystem::current_path(sandbox.path("work"));
        sandbox.write(sandbox.path("work/label.pdf"), "%PDF-1.4");
        sandbox.write(sandbox.path("work/list"), "a file named like a command");
        sandbox.write(sandbox.path("work/-x"), "a file named like an option");
    }
    void TearDown() override { std::filesystem::current_path(oldCwd); }
    testkit::Sandbox sandbox;
    std::filesystem::path oldCwd;
};

TEST_F(LaunchTest, ArgumentShapesFindTheirWay) {
    struct Case {
        Args args;
        std::string route;
        Args passed;
        int status;
    };
    // After "run", option-like words are dropped and paths pass unchecked, so missing.png arrives;
    // after "setup" files are ignored. For a drop only the first argument has to exist. "list"
    // stays a command although a file of that name is there.
    const Case cases[] = {
        {{}, "app", {}, 0},
        {{"run"}, "app", {}, 0},
        {{"setup"}, "app", {}, 0},
        {{"background"}, "app", {}, 0},
        {{"run", "--extra", "words"}, "app", {"words"}, 0},
        {{"run", "label.pdf", "missing.png"}, "app", {"label.pdf", "missing.png"}, 0},
        {{"setup", "label.pdf"}, "app", {}, 0},
        {{"-psn_0_12345"}, "app", {}, 0},
        {{"test", "usb:X"}, "test", {"usb:X"}, 0},
        {{"test", "usb:X", "58x40"}, "test", {"usb:X", "58x40"}, 0},
        {{"loginitem"}, "loginitem", {}, 0},
        {{"label.pdf"}, "drop", {"label.pdf"}, 3},
        {{"label.pdf", "missing.png"}, "drop", {"label.pdf", "missing.png"}, 3},
        {{"list"}, "list", {}, 0},
        {{"list", "label.pdf"}, "list", {"label.pdf"}, 0},
        {{"doctor", "--json"}, "doctor", {"--json"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0] + " ×" + std::to_string(c.args.size()));
        Routes routes;
        EXPECT_EQ(runMain(c.args), c.status);
        EXPECT_EQ(routes.taken, c.route);
        EXPECT_EQ(routes.args, c.passed);
    }
}

TEST_F(LaunchTest, OpenWithMarkerSendsFilesToTheDesktopApp) {
    ::setenv("ZENTREL_OPEN_WITH", "1", 1);
    // With the marker set, the arguments pass through whole, though b.png does not exist.
    Routes routes;
    EXPECT_EQ(runMain({"label.pdf", "b.png"}), 0);
    EXPECT_EQ(routes.taken, "app");
    EXPECT_EQ(routes.args, (Args{"label.pdf", "b.png"}));
    EXPECT_EQ(std::getenv("ZENTREL_OPEN_WITH"), nullptr);  // not passed on

    // Takes over the shared entry points while the first recorder is still alive, so only this one
    // sees the next call.
    Routes plain;  // without the marker the same files are a command-line batch
    EXPECT_EQ(runMain({"label.pdf"}), 3);
    EXPECT_EQ(plain.taken, "drop");
}

TEST_F(LaunchTest, AnOpenUmaskIsNarrowedSoOthersCannotWrite) {
    struct Case {
        mode_t startedWith, runsWith;
    };
    // runMain only adds the write bits of group and others: 020 becomes 022, while 027 already has
    // them and stays.
    const Case cases[] = {{000, 022}, {002, 022}, {020, 022}, {027, 027}, {077, 077}};
    const mode_t before = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startedWith);
        ::umask(c.startedWith);
        Routes routes;
        (void)runMain({"list"});
        // The mask can only be read by setting another, so this one call fetches runMain's mask
        // and puts the test's own back.
        const mode_t now = ::umask(before);
        EXPECT_EQ(now, c.runsWith);
        EXPECT_EQ(routes.taken, "list");
    }
}

TEST_F(LaunchTest, UnknownWordsAreFatal) {
    struct Case {
        Args args;
        const char* message;
    };
    // "-x" is an existing file, but the leading dash keeps it from being a drop. "loginitem"
    // counts only when it stands alone. The messages are regular expressions, so the four
    // backslashes in the last one match the single one that the quoted newline is printed with.
    const Case cases[] = {
        {{"-h"}, "неизвестная команда \"-h\""},
        {{"-x"}, "неизвестная команда \"-x\""},
        {{"loginitem", "now"}, "неизвестная команда \"loginitem\""},
        {{"missing.pdf"}, "неизвестная команда \"missing.pdf\""},
        {{"test"}, "неизвестная команда \"test\""},  // alone it is the test command's usage, not ours
        {{"привет\n"}, "неизвестная команда \"привет\\\\n\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Routes routes;
        // Runs in a child process, so the exit does not end the test program; the message is
        // looked for in the child's standard error.
        EXPECT_EXIT(runMain(c.args), ::testing::ExitedWithCode(1), c.message);
    }
}

TEST_F(LaunchTest, DirectUsbIsOnUnlessSetOtherwise) {
    Routes routes;
    ::unsetenv("ZENTREL_USB_DIRECT");
    (void)runMain({"list"});
    EXPECT_STREQ(std::getenv("ZENTREL_USB_DIRECT"), "1");
    ::setenv("ZENTREL_USB_DIRECT", "0", 1);
    (void)runMain({"list"});
    EXPECT_STREQ(std::getenv("ZENTREL_USB_DIRECT"), "0");
    ::unsetenv("ZENTREL_USB_DIRECT");
}

TEST(Program, VersionAndUnknownCommand) {
    // Made before the children start, so their log lands in its data folder.
    testkit::Sandbox sandbox;
    auto version = testkit::runChild(testkit::agentPath(), {"version"});
    EXPECT_EQ(version.status, 0);
    // Spells out kVersion, so the two change together.
    EXPECT_EQ(version.out, "0.8.0\n");

    auto unknown = testkit::runChild(testkit::agentPath(), {"frobnicate"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("неизвестная команда \"frobnicate\"\n"));
    // The fatal message goes to standard error and to the log file alike.
    std::string log = testkit::slurp(sandbox.dataDir() + "/agent.log");
    EXPECT_THAT(log, HasSubstr("неизвестная команда \"frobnicate\"\n"));
    // Lines start with the local date and time: 2025/03/07 14:05:09
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(log[0])) && log[4] == '/' && log[13] == ':') << log;
    EXPECT_EQ(testkit::modeOf(sandbox.dataDir() + "/agent.log"), 0600);
}

}  // namespace
}  // namespace core
