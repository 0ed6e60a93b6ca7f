// The desktop agent as a process: second starts and "Open with".
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "testkit/agent_env.h"
#include "testkit/background.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"
#include "virtual_printer.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using testkit::slurp;

class DesktopStart : public ::testing::Test {
protected:
    void SetUp() override { env = testkit::headlessAgentEnv(sandbox); }
    std::string log() const { return testkit::agentLog(sandbox); }
    bool logHas(const std::string& text) const { return testkit::has(log(), text); }
    // The first instance, up once it has started its unpaired mode.
    std::unique_ptr<testkit::Background> startFirst() {
        auto first = std::make_unique<testkit::Background>(testkit::agentPath(), std::vector<std::string>{},
                                                           env, sandbox.path("first.out"));
        EXPECT_TRUE(testkit::waitUntil([&] { return logHas("не привязан:"); }))
            << slurp(sandbox.path("first.out"));
        EXPECT_TRUE(
            logHas("не привязан: печатаю перетащенные файлы, привязка — кнопкой «Подключить Norvessa»"))
            << log();
        return first;
    }

    testkit::Sandbox sandbox;
    std::vector<std::string> env;
};

TEST_F(DesktopStart, SecondStartAsksTheFirstToShowItsWindow) {
    auto first = startFirst();
    auto second = testkit::runChild(testkit::agentPath(), {}, env);
    EXPECT_EQ(second.status, 0);
    EXPECT_THAT(second.err, HasSubstr("помощник уже работает — прошу его открыть окно"));
    EXPECT_TRUE(testkit::waitUntil([&] { return logHas("второй запуск просит показать окно"); })) << log();
    EXPECT_TRUE(first->running());
}

TEST_F(DesktopStart, ALockFileThatCannotBeOpenedStillKeepsOneAgent) {
    // app.lock made a folder: the runtime folder carries the lock instead.
    ::mkdir(sandbox.configHome().c_str(), 0700);
    ::mkdir(sandbox.dataDir().c_str(), 0700);
    ASSERT_EQ(::mkdir((sandbox.dataDir() + "/app.lock").c_str(), 0700), 0);
    auto first = startFirst();
    auto second = testkit::runChild(testkit::agentPath(), {}, env);
    EXPECT_EQ(second.status, 0);
    EXPECT_THAT(second.err, HasSubstr("помощник уже работает"));
    EXPECT_TRUE(first->running());
    EXPECT_EQ(testkit::modeOf(sandbox.path("run/tolvane")), 0700);
}

TEST_F(DesktopStart, NoLockAtAllStopsTheStartWithTheReasons) {
    ::mkdir(sandbox.configHome().c_str(), 0700);
    ::mkdir(sandbox.dataDir().c_str(), 0700);
    ASSERT_EQ(::mkdir((sandbox.dataDir() + "/app.lock").c_str(), 0700), 0);
    sandbox.write(sandbox.path("run/tolvane"), "");
    auto run = testkit::runChild(testkit::agentPath(), {}, env);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("Tolvane не запущен: не удалось взять блокировку от второго запуска"));
    EXPECT_THAT(run.err, HasSubstr(sandbox.dataDir() + "/app.lock"));
    EXPECT_THAT(run.err, HasSubstr(sandbox.path("run/tolvane")));
    EXPECT_FALSE(logHas("не привязан:")) << "the agent did not start";
}

TEST_F(DesktopStart, OpenWithAndRunHandTheFilesToTheRunningInstance) {
    vprinter::Options options;
    options.port = 0;
    options.outDir = sandbox.path("printed");
    auto printer = vprinter::VirtualPrinter::open(options);
    ASSERT_TRUE(printer) << printer.error().text();
    std::mutex mu;
    std::vector<vprinter::JobReport> jobs;
    std::thread serving([&] {
        (*printer)->run([&](const vprinter::JobReport& r) {
            std::lock_guard lock(mu);
            jobs.push_back(r);
        });
    });
    sandbox.write(sandbox.dataDir() + "/drop.json",
                  "{\"printer\": \"tcp:127.0.0.1:" + std::to_string((*printer)->port()) + "\"}");
    sandbox.write(sandbox.path("files/a.tspl"), "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n");
    sandbox.write(sandbox.path("files/b.tspl"),
                  "SIZE 58 mm,40 mm\r\nCLS\r\nTEXT 10,10,\"2\",0,1,1,\"b\"\r\nPRINT 1\r\n");

    auto first = startFirst();
    std::vector<std::string> openWith = env;
    openWith.push_back("ZENTREL_OPEN_WITH=1");
    auto second =
        testkit::runChild(testkit::agentPath(), {"a.tspl", "b.tspl"}, openWith, sandbox.path("files"));
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(testkit::waitUntil([&] {
        std::lock_guard lock(mu);
        return jobs.size() == 2;
    })) << log();
    // `run` with a file hands it over the same way.
    auto run = testkit::runChild(testkit::agentPath(), {"run", "b.tspl"}, env, sandbox.path("files"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(testkit::waitUntil([&] {
        std::lock_guard lock(mu);
        return jobs.size() == 3;
    })) << log();
    (*printer)->stop();
    serving.join();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].language, "tspl");
    EXPECT_EQ(jobs[1].bytes, slurp(sandbox.path("files/b.tspl")).size());
    EXPECT_EQ(jobs[2].bytes, jobs[1].bytes);
    EXPECT_TRUE(logHas("второй запуск передал файлы: 2")) << log();
    EXPECT_TRUE(logHas("второй запуск передал файлы: 1")) << log();
}

// A running instance that holds the lock and whose socket takes connections
// but never answers: the files are reported, not printed, and the start fails.
TEST_F(DesktopStart, FilesForAnInstanceThatNeverAnswersAreReportedAndNotPrinted) {
    vprinter::Options options;
    options.port = 0;
    options.outDir = sandbox.path("printed");
    auto printer = vprinter::VirtualPrinter::open(options);
    ASSERT_TRUE(printer) << printer.error().text();
    std::atomic<int> jobs{0};
    std::thread serving([&] { (*printer)->run([&](const vprinter::JobReport&) { ++jobs; }); });
    sandbox.write(sandbox.dataDir() + "/drop.json",
                  "{\"printer\": \"tcp:127.0.0.1:" + std::to_string((*printer)->port()) + "\"}");
    sandbox.write(sandbox.path("files/a.tspl"), "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n");

    int lock = ::open((sandbox.dataDir() + "/app.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    std::string dir = sandbox.path("run") + "/tolvane", socketPath = dir + "/instance.sock";
    ::mkdir(dir.c_str(), 0700);
    int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 16), 0);

    // "Open with" and `run` with a file are the same hand-over.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* marker;
    };
    const Case cases[] = {
        {"open with", {"a.tspl"}, "ZENTREL_OPEN_WITH=1"},
        {"run", {"run", "a.tspl"}, "ZENTREL_OPEN_WITH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bin = sandbox.path(std::string("bin-") + c.name);
        const std::string notifiedPath = bin + "/gdbus.args";
        sandbox.write(bin + "/gdbus", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + notifiedPath + "\"\n");
        ::chmod((bin + "/gdbus").c_str(), 0755);
        std::vector<std::string> second = env;
        second.push_back(c.marker);
        second.push_back("ZENTREL_TEST_TIMESCALE=20");
        second.push_back("PATH=" + bin + ":/usr/bin:/bin");
        auto r = testkit::runChild(testkit::agentPath(), c.args, second, sandbox.path("files"));

        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_THAT(r.err, HasSubstr("не принял файлы — они не напечатаны: \"a.tspl\""));
        EXPECT_THAT(r.err, Not(HasSubstr("прошу его открыть окно")));
        std::string notified = slurp(notifiedPath);
        EXPECT_THAT(notified, HasSubstr("org.freedesktop.Notifications.Notify"));
        EXPECT_THAT(notified, HasSubstr("«a.tspl»"));
    }
    EXPECT_TRUE(logHas("они не напечатаны")) << log();
    EXPECT_THAT(slurp(sandbox.dataDir() + "/prints.jsonl"), Not(HasSubstr("a.tspl")));
    (*printer)->stop();
    serving.join();
    EXPECT_EQ(jobs, 0);
    ::close(silent);
    ::close(lock);
}

TEST_F(DesktopStart, QuietFlagIsNotPassedOnToLaterProcesses) {
    struct Case {
        const char* value;
        bool passedOn;
    };
    const Case cases[] = {{"1", false}, {"0", true}, {"yes", true}, {"1 ", true}};
    const std::vector<std::string> base = env;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Discovery runs lpstat; this one records the environment it got. Each
        // case has its own, as an earlier agent's lpstat may still be running.
        const std::string bin = sandbox.path("bin" + std::to_string(++n));
        const std::string seenPath = bin + "/lpstat.env";
        sandbox.write(bin + "/lpstat", "#!/bin/sh\nenv > \"" + seenPath + ".part\" && mv \"" + seenPath +
                                           ".part\" \"" + seenPath + "\"\nexit 1\n");
        ::chmod((bin + "/lpstat").c_str(), 0755);
        env = base;
        env.push_back("PATH=" + bin + ":/usr/bin:/bin");
        env.push_back(std::string("TOLVANE_QUIET=") + c.value);
        auto first = startFirst();
        ASSERT_TRUE(testkit::waitUntil([&] { return !slurp(seenPath).empty(); })) << log();
        std::string seen = slurp(seenPath);
        EXPECT_EQ(testkit::has(seen, std::string("TOLVANE_QUIET=") + c.value + "\n"), c.passedOn) << seen;
        EXPECT_THAT(seen, HasSubstr("ZENTREL_TEST_OFFSCREEN=1"));
    }
}

TEST_F(DesktopStart, OpenWithStartsTheAppWhenNoneRuns) {
    sandbox.write(sandbox.path("files/label.zpl"), "^XA^XZ");
    std::vector<std::string> openWith = env;
    openWith.push_back("ZENTREL_OPEN_WITH=1");
    // No printer is set up for drops, so the drop ends with its message; the
    // app itself keeps running with the window.
    testkit::Background app(testkit::agentPath(), {sandbox.path("files/label.zpl")}, openWith,
                            sandbox.path("app.out"));
    EXPECT_TRUE(testkit::waitUntil([&] { return logHas("не привязан:"); })) << slurp(sandbox.path("app.out"));
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(testkit::waitUntil([&] {
        return testkit::has(slurp(sandbox.dataDir() + "/prints.jsonl"), "label.zpl");
    })) << log();
}

}  // namespace
