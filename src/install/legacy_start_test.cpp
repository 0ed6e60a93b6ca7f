// The clean-up of the earlier version in a desktop start of the built agent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "install_location/agent_home.h"
#include "install_location/old_processes.h"
#include "testkit/background.h"
#include "testkit/text.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;
using installtest::AgentHome;
using testkit::slurp;

// The tests start the built agent and wait for "не привязан:" in its log. They read the results of
// the clean-up right after it, so they rely on that line being logged later than the clean-up.
class LegacyStart : public ::testing::Test {
protected:
    // Only the value "1" switches the clean-up off, and this entry gives none, so processes and
    // bundles are dealt with.
    void SetUp() override { home.env.push_back("ZENTREL_NO_LEGACY"); }
    std::string oldBundle() const { return home.home() + "/Applications/Помощник печати Tolvane.app"; }
    AgentHome home;
    installtest::OldProcesses old;
};

TEST_F(LegacyStart, StopsTheOldAgentAndTrashesItsBundle) {
    home.installAt("Applications/Tolvane.app");
    // Runs from inside the old bundle, so one start checks both the stopping and the move to the
    // Trash.
    pid_t agent = old.start(oldBundle() + "/Contents/MacOS/zentrel");
    testkit::Background run(home.installed(), {}, home.env, home.path("agent.out"));
    EXPECT_TRUE(testkit::waitUntil([&] { return home.logHas("не привязан:"); }))
        << slurp(home.path("agent.out"));
    // Comparing with SIGTERM also shows that the old agent was asked to end and not killed
    // outright.
    EXPECT_EQ(old.endedBy(agent, true), SIGTERM);
    EXPECT_TRUE(home.logHas("остановлен «Помощник печати», процесс " + std::to_string(agent))) << home.log();
    EXPECT_TRUE(home.logHas("прежняя программа убрана в Корзину: " + oldBundle())) << home.log();
    // Finding the executable inside the Trash shows that the bundle was moved with its contents
    // and not deleted.
    EXPECT_TRUE(
        fs::exists(home.dataHome() + "/Trash/files/Помощник печати Tolvane.app/Contents/MacOS/zentrel"));
    EXPECT_TRUE(run.running());
}

TEST_F(LegacyStart, AnOldBundleThatRunsUsStays) {
    // An earlier version updated in place: this very program in the old bundle.
    home.installAt(oldBundle());
    testkit::Background run(home.installed(), {}, home.env, home.path("agent.out"));
    EXPECT_TRUE(testkit::waitUntil([&] { return home.logHas("не привязан:"); }))
        << slurp(home.path("agent.out"));
    EXPECT_TRUE(fs::exists(home.installed()));
    // Both log lines about a bundle, moved or not moved, contain this word, so its absence means
    // that no move was even tried.
    EXPECT_FALSE(home.logHas("Корзину")) << home.log();
    EXPECT_TRUE(run.running());
}

TEST_F(LegacyStart, NeverStopsItselfNorTheVersionWatchingIt) {
    // This agent runs as a zentrel in a bundle, under a watching zentrel.
    std::string self = home.installAt("Applications/Self.app");
    // The new name gives the agent an old agent's path, so only the checks for itself can spare
    // it.
    fs::rename(self, fs::path(self).parent_path() / "zentrel");
    self = (fs::path(self).parent_path() / "zentrel").string();
    const std::string watcher = home.home() + "/Applications/Watcher.app/Contents/MacOS/zentrel";
    fs::create_directories(fs::path(watcher).parent_path());
    // Processes are judged by the file they run, so a copy of the shell under this path passes for
    // a watching zentrel and can start the agent as its child.
    fs::copy_file("/bin/sh", watcher);
    pid_t other = old.start(home.home() + "/Applications/Other.app/Contents/MacOS/zentrel");
    std::vector<std::string> env = home.env;
    // Makes the agent take its parent process, here the shell, for its watcher.
    env.push_back("TOLVANE_WATCHDOG=1");
    // The watcher ends its agent when the test ends it.
    testkit::Background watching(watcher, {"-c", "'" + self + "' & agent=$!; trap 'kill $agent' TERM; wait"},
                                 env, home.path("agent.out"));
    EXPECT_TRUE(testkit::waitUntil([&] { return home.logHas("не привязан:"); }))
        << slurp(home.path("agent.out"));
    // The third zentrel proves that the clean-up did run; without it the two survivors would prove
    // nothing.
    EXPECT_EQ(old.endedBy(other, true), SIGTERM);
    EXPECT_TRUE(watching.running());
    EXPECT_THAT(home.log(),
                Not(HasSubstr("остановлен «Помощник печати», процесс " + std::to_string(watching.pid()))));
    // Each stopped process adds a line with this word, so a second one would mean that the agent
    // or its watcher was signalled.
    EXPECT_LE(testkit::countOf(home.log(), "процесс"), 1u)
        << "only the other agent was stopped: " << home.log();
}

}  // namespace
