// The agent installed by the system package, in a temporary home: it leaves
// updates and the menu entry to the package and obeys the package scripts'
// restart and stop requests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "install/location.h"
#include "install_location/agent_home.h"
#include "testkit/background.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace {

using installtest::AgentHome;
using testkit::slurp;
namespace fs = std::filesystem;

// The bundle where the package puts it, with the package's mark.
std::string installPackaged(AgentHome& home) {
    std::string agent = home.installAt(home.path("opt/tolvane/Tolvane.app"));
    home.write(home.path("opt/tolvane/Tolvane.app/") + install::kPackageMark, "deb\n");
    return agent;
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(PackagedStart, LeavesUpdatesToThePackageAndRestartsWhenAsked) {
    AgentHome home;
    const std::string agent = installPackaged(home);
    std::vector<std::string> env = home.env;
    env.push_back("ZENTREL_NO_AUTOSTART");
    testkit::Background run(agent, {}, env, home.path("agent.out"));
    ASSERT_TRUE(testkit::waitUntil([&] {
        return home.logHas("не привязан:") && home.logHas("поставлена пакетом");
    })) << slurp(home.path("agent.out"));
    EXPECT_THAT(home.log(), HasSubstr("обновление: программа поставлена пакетом, новые версии приходят через "
                                      "обновление системы, сама она ничего не меняет\n"));
    EXPECT_FALSE(fs::exists(home.dataHome() + "/applications/tolvane.desktop"));
    // The unpaired start writes its login entry after it says so in the log.
    EXPECT_TRUE(testkit::waitUntil([&] {
        return testkit::has(slurp(home.autostartEntry()), "TryExec=" + agent + "\n");
    })) << slurp(home.autostartEntry());

    // The upgrade replaced the file under the running program.
    fs::copy_file(agent, agent + ".new");
    fs::rename(agent + ".new", agent);
    const pid_t pid = run.pid();
    ASSERT_EQ(::kill(pid, SIGUSR1), 0);
    ASSERT_TRUE(testkit::waitUntil([&] { return countOf(home.log(), " запущен, привязан:") == 2; }))
        << home.log();
    EXPECT_THAT(home.log(), HasSubstr("пакет обновлён: перезапускаюсь в установленную версию"));
    EXPECT_TRUE(run.running());
    EXPECT_EQ(run.pid(), pid);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"), agent);
    ASSERT_TRUE(testkit::waitUntil([&] { return countOf(home.log(), "не привязан:") == 2; })) << home.log();

    ASSERT_EQ(::kill(pid, SIGUSR2), 0);
    ASSERT_TRUE(testkit::waitUntil([&] { return !run.running(); })) << home.log();
    EXPECT_EQ(run.stop(), 0);
    EXPECT_THAT(home.log(), HasSubstr("пакет удаляется: помощник закрывается"));
}

TEST(PackagedStart, TheUpdateCommandSaysWhereUpdatesComeFrom) {
    AgentHome home;
    installPackaged(home);
    auto r = home.run({"update"}, {"ZENTREL_SERVER=http://127.0.0.1:1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Tolvane поставлен пакетом: новые версии приходят через обновление системы, здесь ничего не "
              "меняется\n");
}

}  // namespace
