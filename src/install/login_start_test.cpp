// The login item at work: the entry a session starts, and what a desktop
// start does with it, on the built agent in a temporary home.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "install_location/agent_home.h"
#include "testkit/background.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace {

using installtest::AgentHome;
using testkit::slurp;
namespace fs = std::filesystem;

// The first process running program, 0 when none.
pid_t findRunning(const std::string& program) {
    for (const auto& dir : fs::directory_iterator("/proc")) {
        // Entries such as /proc/meminfo have no exe link. With an error code such a failure is
        // skipped; without it read_symlink would throw and end the search.
        std::error_code ec;
        fs::path exe = fs::read_symlink(dir.path() / "exe", ec);
        if (!ec && exe == program) return static_cast<pid_t>(std::stol(dir.path().filename().string()));
    }
    return 0;
}

TEST(LoginStart, TheSessionStartsTheEntryFromAnOddFolder) {
    AgentHome home;
    // Space, quotes, dollar and percent signs all have a meaning of their own in an Exec line, so
    // the entry starts this agent only if each one is escaped.
    std::string agent = home.installAt("Applications/a \"b\" $c %d/Tolvane.app");
    ASSERT_EQ(home.run({"autostart"}).status, 0);
    auto valid = testkit::runChild("/usr/bin/desktop-file-validate", {home.autostartEntry()});
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;

    // gio leaves the agent to its parent's parent: this test reaps it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::vector<std::string> env = home.env;
    // With this variable a start leaves the login item alone, so the launched agent does not
    // rewrite the entry under test.
    env.push_back("ZENTREL_NO_AUTOSTART=1");
    // The agent keeps gio's output open, so gio writes to a file.
    testkit::Background gio("/usr/bin/gio", {"launch", home.autostartEntry()}, env, home.path("gio.out"));
    // gio has to end by itself before its status is taken, as it hands the agent over and does not
    // wait for it.
    ASSERT_TRUE(testkit::waitUntil([&] { return !gio.running(); }));
    ASSERT_EQ(gio.stop(), 0) << slurp(home.path("gio.out"));
    pid_t started = 0;
    // The assignment inside the condition keeps the pid that ended the wait, so no second search
    // is needed.
    EXPECT_TRUE(testkit::waitUntil([&] { return (started = findRunning(agent)) != 0; }));
    // Stops the test before the kill below: kill with pid 0 would signal the test's own process
    // group.
    ASSERT_NE(started, 0);
    std::string environ = slurp("/proc/" + std::to_string(started) + "/environ");
    // Entries in environ end with a NUL byte. Matching it too makes the value exactly "1", so "10"
    // would not pass.
    EXPECT_THAT(environ, HasSubstr(std::string("ZENTREL_LAUNCHED_AT_LOGIN=1") + '\0'));
    ::kill(started, SIGTERM);
    int status = 0;
    // Works only while this process is the subreaper. Otherwise the orphaned agent would go to
    // another parent and waitpid would fail with ECHILD. The call blocks until SIGTERM has ended
    // the agent.
    EXPECT_EQ(::waitpid(started, &status, 0), started);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(LoginStart, FromTheTrashTheAgentEndsAndTakesOnlyItsOwnItem) {
    struct Case {
        const char* name;
        bool installedCopyRegistered;  // else the Trash copy registered itself before it went there
        const char* logged;
    };
    // The two cases differ in which copy the login entry names when the Trash copy starts: itself,
    // and then the entry goes, or the installed copy, and then it stays.
    const Case cases[] = {
        {"its own item", false, "запущен из Корзины: автозапуск снят (0, <nil>), выхожу"},
        {"the installed copy's item", true,
         "запущен из Корзины: автозапуск оставлен — он запускает не эту копию (1), выхожу"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentHome home;
        if (c.installedCopyRegistered) {
            home.installAt("Applications/Tolvane.app");
            // Registration has to come before the Trash copy is set up, so that the entry names
            // the copy in Applications.
            ASSERT_EQ(home.run({"autostart"}).status, 0);
        }
        home.installAt(home.dataHome() + "/Trash/files/Tolvane.app");
        if (!c.installedCopyRegistered) {
            ASSERT_EQ(home.run({"autostart"}).status, 0);
        }
        // Kept from before the start, so the comparison below also catches an entry that was
        // rewritten and not just one that was removed.
        const std::string entry = slurp(home.autostartEntry());
        // No arguments, as in a desktop start. The agent is expected to end on its own here, so
        // run is enough and no background process is needed.
        auto r = home.run({}, {});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.logged));
        EXPECT_EQ(fs::exists(home.autostartEntry()), c.installedCopyRegistered);
        if (c.installedCopyRegistered) {
            EXPECT_EQ(slurp(home.autostartEntry()), entry);
        }
        EXPECT_FALSE(fs::exists(home.dataDir() + "/app.lock")) << "ended before the lock";
    }
}

TEST(LoginStart, BothStartsRegisterTheItem) {
    struct Case {
        const char* name;
        const char* config;
        const char* started;  // the log line of the mode that started
    };
    // The token and device_id in config.json make the difference between the two modes. Each mode
    // has its own first log line, and both must go on to register the item.
    const Case cases[] = {
        {"unpaired", "{}", "не привязан:"},
        {"paired", "{\"token\": \"t\", \"device_id\": \"d\"}", "агент 0.8.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentHome home;
        home.installAt("Applications/Tolvane.app");
        // Written before the agent starts, because the configuration decides which mode it starts
        // in.
        home.write(home.dataDir() + "/config.json", c.config);
        testkit::Background agent(home.installed(), {}, home.env, home.path("agent.out"));
        EXPECT_TRUE(testkit::waitUntil([&] { return home.logHas(c.started); }))
            << slurp(home.path("agent.out"));
        // Polled separately, since the line about the login item may come later than the one about
        // the mode.
        EXPECT_TRUE(testkit::waitUntil([&] {
            return home.logHas("автозапуск: включаю, состояние 1, <nil>");
        })) << home.log();
        // The newline closes the value, so a longer path that merely begins with the installed one
        // would not match.
        EXPECT_THAT(slurp(home.autostartEntry()), HasSubstr("TryExec=" + home.installed() + "\n"));
    }
}

TEST(LoginStart, StartsThatLeaveTheItemAlone) {
    struct Case {
        const char* name;
        const char* bundle;
        std::vector<std::string> env;
    };
    // Two separate reasons to leave the item alone: the first agent does not lie in a bundle, the
    // second does but has the variable set.
    const Case cases[] = {
        {"plain copy", "bin/plain", {}},
        {"switched off", "Applications/Tolvane.app", {"ZENTREL_NO_AUTOSTART=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentHome home;
        std::string agent = home.installAt(c.bundle);
        // installAt lays out a bundle, so the plain copy is made by moving the executable and its
        // window library out of it. For "bin/plain" that puts both side by side in "bin", with no
        // "Contents/MacOS" above them.
        if (std::string(c.bundle) == "bin/plain") {
            fs::path macos = fs::path(agent).parent_path();
            fs::rename(macos / "libtolvane-window.so", home.home() + "/bin/libtolvane-window.so");
            fs::rename(agent, home.home() + "/bin/Tolvane");
            agent = home.home() + "/bin/Tolvane";
        }
        std::vector<std::string> env = home.env;
        env.insert(env.end(), c.env.begin(), c.env.end());
        testkit::Background run(agent, {}, env, home.path("agent.out"));
        EXPECT_TRUE(testkit::waitUntil([&] { return home.logHas("не привязан:"); }))
            << slurp(home.path("agent.out"));
        EXPECT_TRUE(run.running());
        // Stopped before the two checks for absence, so the agent cannot write the entry or the
        // log line after they have looked.
        run.stop();
        EXPECT_FALSE(fs::exists(home.autostartEntry()));
        EXPECT_FALSE(home.logHas("автозапуск:")) << home.log();
    }
}

TEST(LoginStart, AFailedRegistrationIsLoggedAndTheAgentRunsOn) {
    AgentHome home;
    home.installAt("Applications/Tolvane.app");
    // A regular file stands where the autostart folder belongs, so the entry cannot be created
    // inside it.
    home.write(home.configHome() + "/autostart", "not a folder");
    testkit::Background agent(home.installed(), {}, home.env, home.path("agent.out"));
    EXPECT_TRUE(testkit::waitUntil([&] {
        return home.logHas("автозапуск: включаю, состояние -1, автозапуск не включён");
    })) << home.log();
    // The failed registration must not end the agent, so it is checked after the failure has been
    // logged.
    EXPECT_TRUE(agent.running());
}

}  // namespace
