// The agent as systemd starts the service: no HOME, no display, no session
// bus, STATE_DIRECTORY set, the working folder /. Paired by `service pair`, it
// prints a server label on the virtual printer, writes only in its data
// folder, and SIGTERM ends it without breaking the print journal. In a
// bubblewrap box (everything read-only but the test's folder) where bwrap
// runs; otherwise in that clean environment alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "base/strings.h"
#include "demo_service.h"
#include "service/service_box.h"
#include "testkit/background.h"
#include "testkit/http_server.h"
#include "testkit/text.h"
#include "virtual_printer.h"

using ::testing::HasSubstr;

namespace {

using namespace std::chrono_literals;
using servicetest::ServiceBox;
using testkit::slurp;
namespace fs = std::filesystem;

const std::string kLabel = "SIZE 58 mm,40 mm\r\nCLS\r\nTEXT 10,10,\"2\",0,1,1,\"SERVICE\"\r\nPRINT 1\r\n";
constexpr const char* kBwrap = "/usr/bin/bwrap";

bool bwrapRuns() {
    if (::access(kBwrap, X_OK) != 0) return false;
    return testkit::runChild(kBwrap, {"--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "true"})
               .status == 0;
}

class ServiceRun : public ::testing::Test {
protected:
    ServiceRun() {
        demo.setPollEvery(1);
        demo.install(http.server());
        http.start();
        vprinter::Options o;
        o.port = 0;
        o.outDir = box.path("printer");
        auto opened = vprinter::VirtualPrinter::open(o);
        EXPECT_TRUE(opened);
        printer = std::move(*opened);
        serving = std::thread([this] {
            printer->run([this](const vprinter::JobReport& r) {
                std::lock_guard lock(mu);
                printed.push_back(slurp(r.saved));
            });
        });
    }
    ~ServiceRun() override {
        printer->stop();
        serving.join();
    }

    std::string printerID() const { return "tcp:127.0.0.1:" + std::to_string(printer->port()); }
    size_t printedCount() {
        std::lock_guard lock(mu);
        return printed.size();
    }

    // What systemd hands the service with this unit, and nothing else.
    std::vector<std::string> serviceEnv() const {
        return {"PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin", "LANG=C.UTF-8",
                "INVOCATION_ID=0123456789abcdef0123456789abcdef", "STATE_DIRECTORY=" + box.dataDir(),
                "ZENTREL_SERVICE=1",
                // The test's machine may have USB printers of its own.
                "ZENTREL_USB_DIRECT=0"};
    }

    // Starts the agent as the unit's ExecStart does; answers the agent's process ID.
    pid_t startAgent() {
        const std::string agent = testkit::agentPath();
        std::string program = agent;
        std::vector<std::string> args{"background"};
        if (boxed) {
            // The build folder may itself be under /tmp: it comes back, read-only.
            const std::string build = fs::path(agent).parent_path().parent_path().parent_path().parent_path();
            program = kBwrap;
            args = {"--ro-bind", "/",        "/",         "--dev",     "/dev", "--proc",
                    "/proc",     "--tmpfs",  "/tmp",      "--ro-bind", build,  build,
                    "--bind",    box.root(), box.root(),  "--chdir",   "/",    "--die-with-parent",
                    "--",        agent,      "background"};
        }
        auto pid = testkit::spawnChild(program, args, serviceEnv(), {.file = box.path("agent.out")}, "/");
        EXPECT_TRUE(pid);
        launched = pid ? *pid : -1;
        if (!boxed) return launched;
        // bwrap runs the agent as its child.
        pid_t inner = -1;
        testkit::waitUntil([&] {
            const std::string children = slurp("/proc/" + std::to_string(launched) + "/task/" +
                                               std::to_string(launched) + "/children");
            if (children.empty()) return false;
            inner = std::stoi(children);
            return true;
        });
        return inner;
    }

    // Ends the agent as systemctl stop does; answers how the launched process ended.
    int stopAgent(pid_t agent) {
        ::kill(agent, SIGTERM);
        int status = 0;
        ::waitpid(launched, &status, 0);
        return status;
    }

    std::string log() const { return slurp(box.dataDir() + "/agent.log"); }

    ServiceBox box;
    demo::Service demo;
    testkit::HttpServer http;
    std::unique_ptr<vprinter::VirtualPrinter> printer;
    std::thread serving;
    std::mutex mu;
    std::vector<std::string> printed;
    const bool boxed = bwrapRuns();
    pid_t launched = -1;
};

TEST_F(ServiceRun, PairedByTheCommandItPrintsAndEndsCleanly) {
    if (!boxed)
        std::fprintf(stderr, "bwrap cannot run here: the agent runs in a clean environment, unboxed\n");
    ASSERT_EQ(box.service({"install"}).status, 0);
    box.write(box.dataDir() + "/config.json",
              "{\"network\": [\"127.0.0.1:" + std::to_string(printer->port()) + "\"]}");
    demo.addCode("ABCD-EF23");
    auto paired = box.service({"pair", "ABCD-EF23"}, true, {"ZENTREL_SERVER=" + http.url()});
    ASSERT_EQ(paired.status, 0) << paired.err;

    const auto before = box.files();
    pid_t agent = startAgent();
    ASSERT_GT(agent, 0);
    ASSERT_TRUE(testkit::waitUntil([&] { return testkit::has(log(), "привязан: true"); }))
        << slurp(box.path("agent.out"));
    if (boxed) {
        // Proof of the box: the agent's root is read-only. Read once the agent
        // runs: until bwrap's child has made the box, it has the machine's mounts.
        EXPECT_THAT(slurp("/proc/" + std::to_string(agent) + "/mountinfo"), HasSubstr(" / / ro,"));
    }
    const std::string job = demo.queueJob(printerID(), "tspl", kLabel);
    ASSERT_TRUE(demo.waitUntil(
        [&](const demo::Service& s) {
            for (const auto& j : s.jobs())
                if (j.id == job) return j.state == "printed";
            return false;
        },
        20s))
        << log();
    // The printer hands a job on once its connection has closed.
    ASSERT_TRUE(testkit::waitUntil([&] { return printedCount() == 1; }));
    EXPECT_EQ(printed[0], kLabel);
    EXPECT_FALSE(testkit::has(log(), "окно")) << log();  // the window module is never loaded
    // No login item, menu entry or clean-up of earlier versions: the service has no desktop.
    for (const char* desktopStep : {"автозапуск", "меню:", "прежн", "Перетащите"})
        EXPECT_FALSE(testkit::has(log(), desktopStep)) << desktopStep << "\n" << log();

    // One agent per data folder: a second start on it ends at once and says why.
    auto second = testkit::runChild(testkit::agentPath(), {"background"}, serviceEnv());
    EXPECT_EQ(second.status, 1);
    EXPECT_THAT(second.err, HasSubstr("с этой папкой данных уже работает другой помощник"));

    box.tools.answer("systemctl is-active tolvane.service", "active\n");
    ASSERT_TRUE(testkit::waitUntil(
        [&] { return !testkit::has(box.service({"status"}).out, "Последняя этикетка: нет"); }));
    auto status = box.service({"status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_THAT(status.out, HasSubstr("Служба: работает\nПривязка: есть\nСвязь с сервером есть.\n"));
    EXPECT_THAT(status.out, HasSubstr("Принтеры: "));
    EXPECT_THAT(status.out, ::testing::Not(HasSubstr("Принтеры: не найдены")));
    EXPECT_THAT(status.out, HasSubstr("Последний сбой: нет\n"));

    int ended = stopAgent(agent);
    if (boxed)
        EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 128 + SIGTERM) << ended;
    else
        EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGTERM) << ended;
    EXPECT_THAT(slurp(box.dataDir() + "/printed.log"), HasSubstr(job));

    // Written: only files of its data folder, none left half-written.
    for (const auto& [path, bytes] : box.files()) {
        SCOPED_TRACE(path);
        if (path.starts_with(box.dataDir() + "/")) {
            EXPECT_FALSE(path.ends_with(".tmp"));
            continue;
        }
        auto it = before.find(path);
        ASSERT_NE(it, before.end()) << "made outside the data folder";
        EXPECT_EQ(it->second, bytes) << "changed outside the data folder";
    }

    // The next start (Restart=, a reboot) finds the job in the journal and does not print it again.
    demo.requeue(job);
    agent = startAgent();
    ASSERT_TRUE(demo.waitUntil(
        [&](const demo::Service& s) {
            for (const auto& j : s.jobs())
                if (j.id == job) return j.printerStatus == "already printed (journal)";
            return false;
        },
        20s))
        << log();
    stopAgent(agent);
    EXPECT_THAT(log(), HasSubstr("уже напечатано раньше — не повторяю"));
    EXPECT_EQ(base::split(base::trimSpace(slurp(box.dataDir() + "/prints.jsonl")), "\n").size(), 1u);
}

}  // namespace
