/*
 * Runs small shell scripts through runTool and checks the kept output, the error text and the
 * timeout flag. A test that needs a script makes a Sandbox first and a ScriptTool in it second, so
 * PATH is put back before the sandbox directory goes. The tests about stopped tools also hand the
 * script a file path in PIDS; the script writes a process ID there, and the test waits for that
 * process to end. PATH, PIDS and LC_ALL belong to the whole process, so these tests cannot share a
 * process in parallel.
 */
#include "printers/run_tool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <future>
#include <thread>

#include "base/strings.h"
#include "testkit/background.h"
#include "testkit/child.h"
#include "testkit/emulation.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"

namespace printers {
namespace {

using namespace std::chrono_literals;

// A script on PATH under the given name.
class ScriptTool {
public:
    // Puts the sandbox's bin directory in front of the old PATH, so the script wins over a real
    // program of its name while sleep, head and wc are still found. Two objects in one test nest:
    // the second saves the PATH the first one made, and destruction in reverse order undoes both.
    ScriptTool(const testkit::Sandbox& box, const std::string& name, const std::string& body) {
        const std::string dir = box.path("bin");
        box.write(dir + "/" + name, "#!/bin/sh\n" + body);
        ::chmod((dir + "/" + name).c_str(), 0755);
        // Copied before setenv, which may invalidate the pointer getenv returned.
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
    // The second case shows that output survives a failure and that the complaint is trimmed: '
    // no queue  ' becomes "probe: no queue". In the fourth, $$ is the script's own process ID, so
    // it dies by a signal and has no exit code.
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
    // The brackets make an empty argument visible, as "[]", and show that "two words" stayed one
    // argument.
    ScriptTool tool(box, "probe", "for a in \"$@\"; do echo \"[$a]\"; done; echo \"$LANG/$LC_ALL\"\n");
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    ToolOutput r = runTool(std::nullopt, "probe", {"-p", "two words", "$(touch x); rm -rf ~", ""});
    ::unsetenv("LC_ALL");
    EXPECT_EQ(r.out, "[-p]\n[two words]\n[$(touch x); rm -rf ~]\n[]\nC/C\n");
}

TEST(RunTool, InputReachesStandardInputAndAnEarlyExitDoesNotHurt) {
    testkit::Sandbox box;
    ScriptTool reader(box, "probe", "wc -c\n");
    // 3 MiB is far more than a pipe holds, so the input has to be fed while the tool is reading;
    // wc then reports 3145728. Its output is trimmed because some versions of wc pad the number.
    const std::string big(3 << 20, 'x');
    EXPECT_EQ(base::trimSpace(runTool(big, "probe", {}).out), std::to_string(big.size()));
    // Exits without reading its input, so the runner is left writing to a pipe nobody reads, which
    // must not count as a failure.
    ScriptTool quitter(box, "quitter", "echo bye\n");
    ToolOutput r = runTool(big, "quitter", {});
    EXPECT_EQ(r.out, "bye\n");
    EXPECT_FALSE(r.error);
}

TEST(RunTool, MissingProgram) {
    ToolOutput r = runTool(std::nullopt, "tolvane-no-such-tool", {});
    // qemu-user runs posix_spawn's vfork as a fork, so the exec error never
    // reaches the parent: the child ends with 127, as a shell's would.
    const std::string why =
        testkit::underEmulation() ? "завершилась с кодом 127" : "не запускается: No such file or directory";
    EXPECT_EQ(r.error.text(), "программа tolvane-no-such-tool " + why);
}

TEST(RunTool, AHungToolIsKilledWithItsProcessGroupAtTheLimitWhateverItsPipes) {
    struct Case {
        const char* name;
        std::string body;  // writes the ID of the process that must end to $PIDS
    };
    // With exec the shell becomes sleep and keeps its ID, so $$ names the hung process itself. In
    // the last two cases $! names a background helper that inherited the outputs, so ending the
    // shell alone would leave it running.
    const Case cases[] = {
        {"never exits", "echo started; echo $$ > \"$PIDS\"; exec sleep 1000\n"},
        {"closes its outputs and never exits",
         "echo started; exec >&- 2>&-; echo $$ > \"$PIDS\"; exec sleep 1000\n"},
        {"its helper holds the outputs", "echo started; sleep 1000 & echo $! > \"$PIDS\"; wait\n"},
        {"exits, its helper holding the outputs", "echo started; sleep 1000 & echo $! > \"$PIDS\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        const std::string pidFile = box.path("tool.pid");
        ::setenv("PIDS", pidFile.c_str(), 1);
        ScriptTool tool(box, "probe", c.body);
        base::FakeClock clock;
        const auto start = clock.now();
        // runTool blocks, so it runs on its own thread while this one moves the clock. One step is
        // 61 s, just past the 60 s limit, and steps repeat until the result is there.
        auto run = std::async(std::launch::async, [] { return runTool(std::nullopt, "probe", {}); });
        // The limit runs out only once the tool has got where the case is about.
        ASSERT_TRUE(testkit::waitUntil([&] { return !testkit::slurp(pidFile).empty(); }));
        while (run.wait_for(50ms) != std::future_status::ready) clock.advance(kToolLimit + 1s);
        ToolOutput r = run.get();
        EXPECT_EQ(r.error.text(), "программа probe не ответила за 60 секунд и остановлена");
        EXPECT_TRUE(r.timedOut);
        EXPECT_EQ(r.out, "started\n");
        EXPECT_GE(clock.now() - start, kToolLimit);
        // The kill is sent when the tool is given up; the exit follows it.
        EXPECT_TRUE(testkit::waitUntil([&] { return testkit::processEnded(pidFile); }, 5s));
    }
    ::unsetenv("PIDS");
}

TEST(RunTool, OutputPastTheLimitStopsTheTool) {
    struct Case {
        const char* name;
        std::string body;
        bool refused;
    };
    // The second case writes only to standard error, so it passes just when that output counts
    // too. 20971520 bytes are 20 MiB, over the limit of 16 MiB, and 8388608 are 8 MiB, which must
    // arrive whole.
    const Case cases[] = {
        {"endless text", "echo $$ > \"$PIDS\"; exec yes 'printer Label_58 is idle.'\n", true},
        {"endless complaint", "echo $$ > \"$PIDS\"; exec yes 'lpstat: error' >&2\n", true},
        {"20 MiB of binary", "echo $$ > \"$PIDS\"; exec head -c 20971520 /dev/urandom\n", true},
        {"8 MiB, under the limit", "echo $$ > \"$PIDS\"; exec head -c 8388608 /dev/zero\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        const std::string pidFile = box.path("tool.pid");
        ::setenv("PIDS", pidFile.c_str(), 1);
        ScriptTool tool(box, "probe", c.body);
        ToolOutput r = runTool(std::nullopt, "probe", {});
        // Allows 64 KiB above the limit, for a last read that crosses it.
        EXPECT_LE(r.out.size(), kToolOutputLimit + (64 << 10));
        if (c.refused) {
            EXPECT_EQ(r.error.text(), "программа probe выдала больше 16 МиБ и остановлена");
            EXPECT_FALSE(r.timedOut);
            EXPECT_TRUE(testkit::waitUntil([&] { return testkit::processEnded(pidFile); }, 5s));
        } else {
            EXPECT_FALSE(r.error) << r.error.text();
            EXPECT_EQ(r.out.size(), 8u << 20);
        }
    }
    ::unsetenv("PIDS");
}

}  // namespace
}  // namespace printers
