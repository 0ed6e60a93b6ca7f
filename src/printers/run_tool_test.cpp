#include "printers/run_tool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <future>
#include <thread>

#include "base/strings.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"

namespace printers {
namespace {

using namespace std::chrono_literals;

// A script on PATH under the given name.
class ScriptTool {
public:
    ScriptTool(const testkit::Sandbox& box, const std::string& name, const std::string& body) {
        const std::string dir = box.path("bin");
        box.write(dir + "/" + name, "#!/bin/sh\n" + body);
        ::chmod((dir + "/" + name).c_str(), 0755);
        m_oldPath = std::getenv("PATH");
        ::setenv("PATH", (dir + ":" + m_oldPath).c_str(), 1);
    }
    ~ScriptTool() { ::setenv("PATH", m_oldPath.c_str(), 1); }

private:
    std::string m_oldPath;
};

TEST(RunTool, Outcomes) {
    struct Case {
        const char* name;
        std::string body;
        std::string out, error;
    };
    const Case cases[] = {
        {"success", "echo listed\n", "listed\n", ""},
        {"complaint on standard error", "echo partial; echo '  no queue  ' >&2; exit 1\n", "partial\n",
         "probe: no queue"},
        {"silent failure", "exit 4\n", "", "программа probe завершилась с кодом 4"},
        {"killed", "kill -9 $$\n", "", "программа probe прервана сигналом 9"},
        {"complaint on success is ignored", "echo warn >&2; echo ok\n", "ok\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        ScriptTool tool(box, "probe", c.body);
        ToolOutput r = runTool(std::nullopt, "probe", {});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.error.text(), c.error);
    }
}

TEST(RunTool, ArgumentsGoUnchangedAndTheLocaleIsC) {
    testkit::Sandbox box;
    ScriptTool tool(box, "probe", "for a in \"$@\"; do echo \"[$a]\"; done; echo \"$LANG/$LC_ALL\"\n");
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    ToolOutput r = runTool(std::nullopt, "probe", {"-p", "two words", "$(touch x); rm -rf ~", ""});
    ::unsetenv("LC_ALL");
    EXPECT_EQ(r.out, "[-p]\n[two words]\n[$(touch x); rm -rf ~]\n[]\nC/C\n");
}

TEST(RunTool, InputReachesStandardInputAndAnEarlyExitDoesNotHurt) {
    testkit::Sandbox box;
    ScriptTool reader(box, "probe", "wc -c\n");
    const std::string big(3 << 20, 'x');
    EXPECT_EQ(base::trimSpace(runTool(big, "probe", {}).out), std::to_string(big.size()));
    ScriptTool quitter(box, "quitter", "echo bye\n");
    ToolOutput r = runTool(big, "quitter", {});
    EXPECT_EQ(r.out, "bye\n");
    EXPECT_FALSE(r.error);
}

TEST(RunTool, MissingProgram) {
    ToolOutput r = runTool(std::nullopt, "tolvane-no-such-tool", {});
    EXPECT_EQ(r.error.text(), "программа tolvane-no-such-tool не запускается: No such file or directory");
}

TEST(RunTool, HungToolIsKilledWithItsHelpersAfterTheLimit) {
    testkit::Sandbox box;
    const std::string pidFile = box.path("helper.pid");
    ScriptTool tool(box, "probe", "echo started; sleep 1000 & echo $! > '" + pidFile + "'; wait\n");
    base::FakeClock clock;
    const auto start = clock.now();
    auto run = std::async(std::launch::async, [] { return runTool(std::nullopt, "probe", {}); });
    // The limit runs out only once the tool has started its helper; on a busy
    // machine that can take a while.
    for (int i = 0; i < 1000 && testkit::slurp(pidFile).empty(); ++i) std::this_thread::sleep_for(10ms);
    while (run.wait_for(50ms) != std::future_status::ready) clock.advance(kToolLimit + 1s);
    ToolOutput r = run.get();
    EXPECT_EQ(r.error.text(), "программа probe не ответила за 60 секунд и остановлена");
    EXPECT_EQ(r.out, "started\n");
    EXPECT_GE(clock.now() - start, kToolLimit);
    const pid_t helper = std::stoi(testkit::slurp(pidFile));
    auto ended = [helper] {
        return ::kill(helper, 0) != 0 ||
               testkit::has(testkit::slurp("/proc/" + std::to_string(helper) + "/stat"), " Z ");
    };
    // The kill is sent when the tool is given up; the helper's exit follows it.
    for (int i = 0; i < 500 && !ended(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(ended());
}

}  // namespace
}  // namespace printers
