// Memory and idle cost of the agent, each figure taken from a process of its
// own so that none inherits another's heap, and each held against its goal:
//  - a paired core (the app record and its job loop, no window) prints
//    10,000 server jobs from the demo service to a stand-in printer; its
//    VmRSS and VmHWM after every 1,000;
//  - a paired core without jobs runs 10 minutes of polls on the fake clock:
//    the CPU time that costs and the memory it holds; and 10 real seconds
//    idle on the real clock, where a busy wait would show;
//  - the agent program itself with its offscreen window, idle and paired for
//    a few real seconds (counted separately: Qt is most of it).
// The demo service and the printer run in this process, so their memory and
// CPU are not the agent's. Exits 1 when a goal is not met.
// Run: build/bench/app_memory_bench
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/claim.h"
#include "app/desktop_calls.h"
#include "bench/ready_printer.h"
#include "demo_service.h"
#include "demo_support.h"
#include "native/pdf/pdf_area.h"
#include "native/seam.h"
#include "native/system/system_area.h"
#include "native/usb/usb_area.h"
#include "testkit/background.h"
#include "testkit/child.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"

namespace {

using namespace std::chrono_literals;

constexpr int kJobs = 10'000;
constexpr int kSampleEvery = 1'000;
constexpr auto kIdleSpan = 10min;
// The paired core's loops that wait on the clock when idle: the job loop, the
// update check, the backup loop, and the chat and notice loops.
constexpr int kIdleLoops = 5;
constexpr long kGrowthLimitKb = 2 * 1024;
constexpr long kIdleRssLimitKb = 30 * 1024;
// "Close to zero": a tenth of a per cent of one core over the idle span.
constexpr double kIdleCpuLimitSeconds = 0.001 * std::chrono::duration<double>(kIdleSpan).count();
// How long an idle process on the real clock is watched once it has polled.
constexpr auto kIdleSettle = 3s;
constexpr auto kIdleWatch = 10s;
constexpr double kWatchSeconds = std::chrono::duration<double>(kIdleWatch).count();
// A busy wait would take the better part of a core; five polls take a few milliseconds.
constexpr double kBusyCpuLimitSeconds = 0.1;

struct Memory {
    long rssKb = -1, hwmKb = -1;
};

long statusField(const std::string& status, const std::string& name) {
    const size_t at = status.find("\n" + name + ":");
    return at == std::string::npos ? -1 : std::strtol(status.c_str() + at + name.size() + 2, nullptr, 10);
}

// pid "self" or a number.
Memory memoryOf(const std::string& pid) {
    const std::string status = "\n" + testkit::slurp("/proc/" + pid + "/status");
    return {statusField(status, "VmRSS"), statusField(status, "VmHWM")};
}

// User plus system time of another process, in seconds.
double cpuSecondsOf(pid_t pid) {
    std::string stat = testkit::slurp("/proc/" + std::to_string(pid) + "/stat");
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i)
        if (i >= 12) ticks += std::atoll(field.c_str());
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double cpuSeconds(clockid_t which) {
    timespec t{};
    ::clock_gettime(which, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double mb(long kb) { return static_cast<double>(kb) / 1024; }

std::string selfPath() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
}

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

// ---- the agent's side: this program started again as a paired core ----

// The core as the program runs it, update loop included, less the window.
void startPairedCore(core::Config& cfg, const std::string& url, const std::string& code) {
    native::install({.pdf = native::realPdf(), .usb = native::realUsb(), .system = native::realSystem()});
    app::installUpdateCalls();
    cfg.Server = url;
    if (base::Error e = app::claimCode(cfg, code)) {
        std::fprintf(stderr, "pairing failed: %s\n", e.text().c_str());
        std::_Exit(2);
    }
    app::App& a = app::theApp();
    {
        std::lock_guard lock(a.mu);
        a.cfg = &cfg;
        a.paired = true;
    }
    a.startAgent();
}

// Prints until the bench ends it.
[[noreturn]] void runCore(const std::string& url, const std::string& code) {
    static core::Config cfg;
    startPairedCore(cfg, url, code);
    for (;;) ::pause();
}

// Idle on the fake clock: once every loop waits, a warm-up, then the measured
// span in one-second steps, each returning once every woken task waits
// again. The driving thread's own CPU time is told apart from the agent's.
[[noreturn]] void runIdle(const std::string& url, const std::string& code) {
    static base::FakeClock clock;
    static core::Config cfg;
    startPairedCore(cfg, url, code);
    // A loop still starting when the clock moves would miss the time that
    // passes meanwhile, and the span would hold fewer polls than it should.
    if (!clock.awaitSleepers(kIdleLoops, 30s)) {
        std::fprintf(stderr, "only %d of the %d loops came to wait on the clock\n", clock.sleepers(),
                     kIdleLoops);
        std::_Exit(3);
    }
    for (int i = 0; i < 10; ++i) clock.advance(1s);
    const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                 driver0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto wall0 = std::chrono::steady_clock::now();
    for (auto left = std::chrono::duration_cast<std::chrono::seconds>(kIdleSpan); left > 0s; left -= 1s)
        clock.advance(1s);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    const double driver = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - driver0;
    const Memory m = memoryOf("self");
    std::printf("idle process_cpu=%.6f driver_cpu=%.6f wall=%.6f rss_kb=%ld hwm_kb=%ld\n", process, driver,
                wall, m.rssKb, m.hwmKb);
    std::fflush(nullptr);
    // The tasks still wait on the clock; the static destructors would take it from under them.
    std::_Exit(0);
}

// ---- the bench's side: the demo service and the printer ----

struct Service {
    explicit Service(double pollEvery) : demo({.pollEvery = pollEvery, .features = {}}) {
        demo.install(http.server());
        support.install(http.server());
        http.start();
    }
    // Jobs the agent has reported, printed and failed.
    std::pair<int, int> reported() const {
        std::pair<int, int> n;
        for (const auto& j : demo.jobs()) {
            n.first += j.state == "printed";
            n.second += j.state == "failed";
        }
        return n;
    }
    demo::Service demo;
    demo::Support support{demo};
    testkit::HttpServer http;
};

std::string label(int n) {
    return "SIZE 58 mm, 40 mm\r\nGAP 2 mm, 0 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"Tolvane " +
           std::to_string(n) + "\"\r\nBARCODE 10,60,\"128\",80,1,0,2,2,\"4600000000017\"\r\nPRINT 1\r\n";
}

// The table of samples; true when the growth goal is met.
bool benchJobs() {
    testkit::Sandbox sandbox;
    Service service(0.05);
    bench::ReadyPrinter printer;
    service.demo.addCode("MEMB-JOBS");
    testkit::Background agent(selfPath(), {"--core", service.http.url(), "MEMB-JOBS"}, {},
                              sandbox.path("core.out"));
    if (!testkit::waitUntil([&] { return service.demo.polls() > 0; }, 30s)) {
        std::printf("the core never polled; its output: %s\n", sandbox.path("core.out").c_str());
        return false;
    }
    const std::string printerID = "tcp:127.0.0.1:" + std::to_string(printer.port());
    std::printf("%d server jobs to a printer on loopback, agent process %d\n", kJobs, agent.pid());
    std::printf("%8s %10s %10s %8s %7s %9s\n", "jobs", "VmRSS MB", "VmHWM MB", "printed", "failed", "jobs/s");
    Memory first, last;
    for (int done = kSampleEvery; done <= kJobs; done += kSampleEvery) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = done - kSampleEvery; i < done; ++i) service.demo.queueJob(printerID, "tspl", label(i));
        std::pair<int, int> seen;
        const bool finished = testkit::waitUntil(
            [&] {
                seen = service.reported();
                return seen.first + seen.second >= done;
            },
            10min);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        last = memoryOf(std::to_string(agent.pid()));
        if (done == kSampleEvery) first = last;
        std::printf("%8d %10.2f %10.2f %8d %7d %9.0f\n", done, mb(last.rssKb), mb(last.hwmKb), seen.first,
                    seen.second, kSampleEvery / seconds);
        std::fflush(stdout);
        if (!finished) {
            std::printf("the jobs stopped coming back; the core's output: %s\n",
                        sandbox.path("core.out").c_str());
            return false;
        }
    }
    const long growth = last.rssKb - first.rssKb;
    std::printf("goal: VmRSS after %d jobs within 2 MB of after %d: %+.2f MB — %s\n\n", kJobs, kSampleEvery,
                mb(growth), verdict(growth <= kGrowthLimitKb));
    return growth <= kGrowthLimitKb;
}

// What an idle process costs on the real clock: CPU time over kIdleWatch
// once it has polled and settled, and its memory then.
struct IdleWatch {
    double cpuSeconds = -1;
    Memory memory;
};

IdleWatch watchIdle(const Service& service, pid_t pid) {
    if (!testkit::waitUntil([&] { return service.demo.polls() > 0; }, 30s)) return {};
    std::this_thread::sleep_for(kIdleSettle);
    const double cpu0 = cpuSecondsOf(pid);
    std::this_thread::sleep_for(kIdleWatch);
    return {cpuSecondsOf(pid) - cpu0, memoryOf(std::to_string(pid))};
}

// The fake clock's span shows what the polls cost but passes in a fraction
// of a second, too short for a busy wait to show; the real clock shows it.
bool benchBusyWait() {
    testkit::Sandbox sandbox;
    Service service(2);
    service.demo.addCode("MEMB-REAL");
    testkit::Background agent(selfPath(), {"--core", service.http.url(), "MEMB-REAL"}, {},
                              sandbox.path("real.out"));
    const IdleWatch w = watchIdle(service, agent.pid());
    if (w.cpuSeconds < 0) {
        std::printf("the idle core never polled; its output: %s\n", sandbox.path("real.out").c_str());
        return false;
    }
    const bool still = w.cpuSeconds <= kBusyCpuLimitSeconds;
    std::printf(
        "idle core on the real clock: CPU time %.2f s (counted in 10 ms ticks) in %.0f s; VmRSS %.2f MB\n",
        w.cpuSeconds, kWatchSeconds, mb(w.memory.rssKb));
    std::printf("goal: no busy wait (at most %.2f s CPU in %.0f s real idle): %.2f s — %s\n\n",
                kBusyCpuLimitSeconds, kWatchSeconds, w.cpuSeconds, verdict(still));
    return still;
}

// The idle figures; true when both idle goals are met.
bool benchIdle() {
    testkit::Sandbox sandbox;
    Service service(2);
    service.demo.addCode("MEMB-IDLE");
    testkit::Background agent(selfPath(), {"--idle", service.http.url(), "MEMB-IDLE"}, {},
                              sandbox.path("idle.out"));
    testkit::waitUntil([&] { return !agent.running(); }, 5min);
    double process = -1, driver = 0, wall = 0;
    Memory m;
    std::istringstream out(testkit::slurp(sandbox.path("idle.out")));
    for (std::string line; std::getline(out, line);)
        std::sscanf(line.c_str(), "idle process_cpu=%lf driver_cpu=%lf wall=%lf rss_kb=%ld hwm_kb=%ld",
                    &process, &driver, &wall, &m.rssKb, &m.hwmKb);
    if (process < 0) {
        std::printf("the idle core gave no figures; its output: %s\n", sandbox.path("idle.out").c_str());
        return false;
    }
    const double agentCpu = process - driver;
    const int minutes = static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(kIdleSpan).count());
    std::printf("idle core, paired, %d minutes on the fake clock (%.2f s real), %d polls served in all\n",
                minutes, wall, service.demo.polls());
    std::printf("  CPU time: %.3f s by the agent's tasks (%.3f s more by the clock driver)\n", agentCpu,
                driver);
    std::printf("  VmRSS %.2f MB, VmHWM %.2f MB\n", mb(m.rssKb), mb(m.hwmKb));
    const bool small = m.rssKb >= 0 && m.rssKb < kIdleRssLimitKb;
    const bool still = agentCpu <= kIdleCpuLimitSeconds;
    std::printf("goal: idle core under 30 MB VmRSS: %.2f MB — %s\n", mb(m.rssKb), verdict(small));
    std::printf("goal: idle CPU close to zero (at most %.1f s in %d minutes of polls): %.3f s — %s\n\n",
                kIdleCpuLimitSeconds, minutes, agentCpu, verdict(still));
    return small && still;
}

// The program as people run it, offscreen; figures only, no goal.
void benchWindow() {
    const std::string program = testkit::agentPath();
    if (!std::filesystem::exists(program)) {
        std::printf("offscreen window: not measured, %s is not built\n", program.c_str());
        return;
    }
    testkit::Sandbox sandbox;
    Service service(2);
    std::filesystem::create_directories(sandbox.path("run"));
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + sandbox.path("run"),
                                          "DISPLAY",
                                          "WAYLAND_DISPLAY",
                                          "QT_QPA_PLATFORM=offscreen",
                                          "ZENTREL_TEST_OFFSCREEN=1",
                                          "ZENTREL_SERVER=" + service.http.url(),
                                          "TOLVANE_QUIET"};
    service.demo.addCode("MEMB-WNDW");
    if (testkit::runChild(program, {"pair", "MEMB-WNDW"}, env).status != 0) {
        std::printf("offscreen window: not measured, the program did not pair\n");
        return;
    }
    testkit::Background agent(program, {}, env, sandbox.path("window.out"));
    const IdleWatch w = watchIdle(service, agent.pid());
    if (w.cpuSeconds < 0) {
        std::printf("offscreen window: not measured, the program never polled\n");
        return;
    }
    std::printf("offscreen window (the agent program with Qt, counted separately, no goal):\n");
    std::printf(
        "  VmRSS %.2f MB, VmHWM %.2f MB; CPU time %.2f s (counted in 10 ms ticks) in %.0f s real idle\n",
        mb(w.memory.rssKb), mb(w.memory.hwmKb), w.cpuSeconds, kWatchSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--core") runCore(args[1], args[2]);
    if (args.size() == 3 && args[0] == "--idle") runIdle(args[1], args[2]);
    if (!args.empty()) {
        std::fprintf(stderr, "app_memory_bench takes no arguments\n");
        return 2;
    }
    const bool jobsMet = benchJobs();
    const bool idleMet = benchIdle();
    const bool stillMet = benchBusyWait();
    benchWindow();
    return jobsMet && idleMet && stillMet ? 0 : 1;
}
