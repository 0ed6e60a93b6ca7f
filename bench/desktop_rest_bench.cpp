// The desktop agent at rest beside the smallest Qt 6 Widgets program with a
// tray icon (bench/bare_tray.cpp), both started side by side on the same
// platform, and what the chat window costs and leaves behind:
//  - a paired agent (window not shown, as at login) and the bare program
//    idle for the idle span; RSS and PSS of each from smaps_rollup, and the
//    ratio held against the goal of 1.15;
//  - a second agent run whose test hooks open the chat and then close it:
//    the time from the click (the chat pass asked for) to the page shown,
//    its memory with the chat open, and what stays once it is closed.
// The platform is the environment's: offscreen unless QT_QPA_PLATFORM names
// another (QT_QPA_PLATFORM=xcb DISPLAY=:N for an X server). The demo service
// runs in this process. Exits 1 when the rest goal is not met.
// --engine-at-start loads Qt WebEngine into the agent from its start, as
// builds did whose window module linked it: the figures to compare with.
// --breakdown prints the RSS of each mapped file (and of heap, stacks and
// other anonymous memory) in the agent beside the bare program's, largest
// difference first.
// Run: build/bench/desktop_rest_bench [--idle SECONDS] [--engine-at-start] [--breakdown]
// (60 s idle when not given)
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo_service.h"
#include "demo_support.h"
#include "testkit/background.h"
#include "testkit/child.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kGoalRatio = 1.15;
// The chat hook waits 20 s for the first pass check, and its snapshot 5 s
// before the close; half of each here. The open chat is measured within that.
constexpr const char* kTimeScale = "ZENTREL_TEST_TIMESCALE=2";
constexpr auto kOpenSettle = 1s;
constexpr auto kSettle = 3s;

struct Rollup {
    long rssKb = -1, pssKb = -1, anonKb = -1;
    int threads = 0;
    bool engine = false;  // Qt WebEngine is mapped
    long treePssKb = 0;   // with the processes it started (the web engine's)
};

long field(const std::string& text, const std::string& name) {
    const size_t at = text.find("\n" + name + ":");
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + name.size() + 2, nullptr, 10);
}

pid_t parentOf(const std::string& pid) {
    const std::string stat = testkit::slurp("/proc/" + pid + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

// The PSS of pid and of every process below it.
long treePssOf(pid_t pid) {
    std::vector<pid_t> tree = {pid};
    std::vector<std::pair<pid_t, pid_t>> all;  // pid, parent
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            all.emplace_back(std::atoi(name.c_str()), parentOf(name));
    }
    for (size_t i = 0; i < tree.size(); ++i)
        for (auto [child, parent] : all)
            if (parent == tree[i]) tree.push_back(child);
    long sum = 0;
    for (pid_t one : tree) {
        const std::string rollup = "\n" + testkit::slurp("/proc/" + std::to_string(one) + "/smaps_rollup");
        sum += std::max(0L, field(rollup, "Pss"));
    }
    return sum;
}

Rollup rollupOf(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid);
    const std::string rollup = "\n" + testkit::slurp(dir + "/smaps_rollup");
    Rollup r{field(rollup, "Rss"), field(rollup, "Pss"), field(rollup, "Anonymous")};
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(dir + "/task", ec)) {
        (void)task;
        ++r.threads;
    }
    r.engine = testkit::slurp(dir + "/maps").find("libQt6WebEngineCore") != std::string::npos;
    r.treePssKb = treePssOf(pid);
    return r;
}

double mib(long kb) { return static_cast<double>(kb) / 1024; }

// RSS in kB by what is mapped: a file's name without its folder, "[heap]",
// "[stack]", or "anon" for the rest of the anonymous memory (thread stacks,
// arenas, the allocators' own mappings).
std::map<std::string, long> rssByMapping(pid_t pid) {
    std::map<std::string, long> sums;
    std::istringstream smaps(testkit::slurp("/proc/" + std::to_string(pid) + "/smaps"));
    std::string line, name;
    while (std::getline(smaps, line)) {
        if (line.starts_with("Rss:")) {
            sums[name] += std::strtol(line.c_str() + 4, nullptr, 10);
            continue;
        }
        // A mapping's header: address range, perms, offset, device, inode, path.
        if (line.empty() || line.find(':') < line.find('-') ||
            !std::isxdigit(static_cast<unsigned char>(line[0])))
            continue;
        std::istringstream fields(line);
        std::string skip, path;
        for (int i = 0; i < 5; ++i) fields >> skip;
        std::getline(fields >> std::ws, path);
        if (path.empty())
            name = "anon";
        else if (path.starts_with("["))
            name = path.starts_with("[stack") ? "[stack]" : path;
        else
            name = path.substr(path.rfind('/') + 1);
        if (name.starts_with("memfd:")) name = "memfd";
    }
    return sums;
}

void printBreakdown(pid_t agent, pid_t bare) {
    std::map<std::string, long> a = rssByMapping(agent), b = rssByMapping(bare);
    std::vector<std::pair<long, std::string>> rows;
    for (const auto& [name, kb] : a) rows.emplace_back(kb - (b.count(name) ? b[name] : 0), name);
    for (const auto& [name, kb] : b)
        if (!a.count(name)) rows.emplace_back(-kb, name);
    std::sort(rows.begin(), rows.end(), std::greater<>());
    std::printf("  RSS by mapping, agent beside the bare program (differences of 64 kB or more):\n");
    long shown = 0;
    for (const auto& [diff, name] : rows) {
        if (diff < 64 && diff > -64) continue;
        shown += diff;
        std::printf("    %-40s agent %8.2f MiB  bare %8.2f MiB  %+8.2f MiB\n", name.c_str(),
                    mib(a.count(name) ? a[name] : 0), mib(b.count(name) ? b[name] : 0), mib(diff));
    }
    std::printf("    %-40s %+8.2f MiB\n", "sum of the rows", mib(shown));
}

void printRow(const char* what, const Rollup& r) {
    std::printf(
        "  %-34s RSS %7.2f MiB  PSS %7.2f MiB  anon %6.2f MiB  %3d threads  with its processes PSS %7.2f "
        "MiB%s\n",
        what, mib(r.rssKb), mib(r.pssKb), mib(r.anonKb), r.threads, mib(r.treePssKb),
        r.engine ? "  (web engine loaded)" : "");
}

std::string besideThis(const std::string& name) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
    return self.substr(0, self.rfind('/') + 1) + name;
}

struct Service {
    Service() : demo({.pollEvery = 2, .features = {"chat"}}) {
        demo.install(http.server());
        support.install(http.server());
        // When the agent asks for a chat pass: the chat window's click does.
        http.server().set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            if (request.path == "/agent/chat") {
                std::lock_guard lock(mutex);
                passAsked.push_back(Clock::now());
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        http.start();
    }
    std::vector<Clock::time_point> passes() {
        std::lock_guard lock(mutex);
        return passAsked;
    }
    demo::Service demo;
    demo::Support support{demo};
    std::mutex mutex;
    std::vector<Clock::time_point> passAsked;
    testkit::HttpServer http;  // last: stops before the members it uses go
};

// The environment of both programs: the caller's platform, else offscreen.
std::vector<std::string> platformEnv(const testkit::Sandbox& sandbox) {
    std::filesystem::create_directories(sandbox.path("run"));
    std::filesystem::permissions(sandbox.path("run"), std::filesystem::perms::owner_all);
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + sandbox.path("run")};
    if (!std::getenv("QT_QPA_PLATFORM")) env.push_back("QT_QPA_PLATFORM=offscreen");
    // Chromium will not run as root with its sandbox; the bench turns it off.
    if (::geteuid() == 0) env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    return env;
}

bool engineAtStart = false;
bool breakdown = false;

std::vector<std::string> agentEnv(const testkit::Sandbox& sandbox, const Service& service) {
    std::vector<std::string> env = platformEnv(sandbox);
    if (engineAtStart) env.push_back("LD_PRELOAD=libQt6WebEngineWidgets.so.6");
    for (const char* more : {"ZENTREL_TEST_OFFSCREEN=1", "ZENTREL_USB_DIRECT=0", "ZENTREL_NO_AUTOSTART=1",
                             "ZENTREL_NO_LEGACY=1", "TOLVANE_QUIET=1"})
        env.push_back(more);
    env.push_back("ZENTREL_SERVER=" + service.http.url());
    return env;
}

bool polledOnce(Service& service, testkit::Background& agent) {
    const int before = service.demo.polls();
    return testkit::waitUntil([&] { return service.demo.polls() > before || !agent.running(); }, 60s) &&
           agent.running();
}

// The rest figures; true when the goal is met.
bool benchRest(Service& service, const testkit::Sandbox& sandbox, std::chrono::seconds idle) {
    testkit::Background agent(testkit::agentPath(), {}, agentEnv(sandbox, service), sandbox.path("rest.out"));
    testkit::Background bare(besideThis("bare_tray"), {}, platformEnv(sandbox), sandbox.path("bare.out"));
    if (!polledOnce(service, agent)) {
        std::printf("the agent never polled; its output: %s\n", sandbox.path("rest.out").c_str());
        return false;
    }
    std::this_thread::sleep_for(idle);
    const Rollup a = rollupOf(agent.pid()), b = rollupOf(bare.pid());
    std::printf("at rest, %lld s idle, side by side:\n", static_cast<long long>(idle.count()));
    printRow("paired agent, window not shown", a);
    printRow("bare Qt Widgets program with tray", b);
    const double ratio = static_cast<double>(a.rssKb) / static_cast<double>(b.rssKb);
    const bool met = b.rssKb > 0 && ratio <= kGoalRatio;
    std::printf("  ratio RSS %.2f, PSS %.2f; %+.2f MiB RSS more than the bare program\n", ratio,
                static_cast<double>(a.pssKb) / static_cast<double>(b.pssKb), mib(a.rssKb - b.rssKb));
    std::printf("goal: agent RSS at most %.2f x the bare program's: %.2f — %s\n", kGoalRatio, ratio,
                met ? "met" : "NOT MET");
    if (breakdown) printBreakdown(agent.pid(), bare.pid());
    std::printf("\n");
    return met;
}

// The chat opened by the test hooks, then closed by them.
void benchChat(Service& service, const testkit::Sandbox& sandbox) {
    std::vector<std::string> env = agentEnv(sandbox, service);
    std::filesystem::create_directories(sandbox.path("shots"));
    env.push_back("ZENTREL_SNAPSHOT=" + sandbox.path("shots/s"));
    env.push_back("ZENTREL_TEST_WEB=chat,close");
    env.push_back(kTimeScale);
    const std::string out = sandbox.path("chat.out");
    testkit::Background agent(testkit::agentPath(), {}, env, out);
    if (!polledOnce(service, agent)) {
        std::printf("the chat run never polled; its output: %s\n", out.c_str());
        return;
    }
    const Rollup rest = rollupOf(agent.pid());
    const std::string shown = "веб-окно «Чат с Tolvane»: страница загружена";
    Clock::time_point loaded{};
    const bool opened = testkit::waitUntil(
        [&] {
            if (testkit::slurp(out).find(shown) == std::string::npos) return false;
            loaded = Clock::now();
            return true;
        },
        120s);
    if (!opened) {
        std::printf("the chat page never showed; the agent's output: %s\n", out.c_str());
        return;
    }
    Clock::time_point click{};
    for (auto asked : service.passes())
        if (asked <= loaded) click = asked;
    const double seconds = std::chrono::duration<double>(loaded - click).count();
    std::this_thread::sleep_for(kOpenSettle);
    const Rollup open = rollupOf(agent.pid());
    // The hooks' snapshot after the close is their third.
    const bool closed =
        testkit::waitUntil([&] { return std::filesystem::exists(sandbox.path("shots/s-3-menu.txt")); }, 60s);
    std::this_thread::sleep_for(kSettle);
    const Rollup after = rollupOf(agent.pid());
    std::printf("the chat window (its run's hooks open it, then close it):\n");
    std::printf("  first opening: %.3f s from the click (the chat pass asked for) to the page shown\n",
                seconds);
    printRow("before the chat opened", rest);
    printRow("chat open", open);
    if (!closed) {
        std::printf("  the chat was never closed; the agent's output: %s\n", out.c_str());
        return;
    }
    printRow("chat closed", after);
    std::printf(
        "  stays after closing: %+.2f MiB RSS, %+.2f MiB PSS over the agent before the chat; "
        "%.2f MiB PSS of the agent with its processes given back\n",
        mib(after.rssKb - rest.rssKb), mib(after.pssKb - rest.pssKb), mib(open.treePssKb - after.treePssKb));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::chrono::seconds idle = 60s;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--idle" && i + 1 < args.size()) {
            idle = std::chrono::seconds(std::atoi(args[++i].c_str()));
        } else if (args[i] == "--engine-at-start") {
            engineAtStart = true;
        } else if (args[i] == "--breakdown") {
            breakdown = true;
        } else {
            std::fprintf(stderr, "desktop_rest_bench [--idle SECONDS] [--engine-at-start] [--breakdown]\n");
            return 2;
        }
    }
    const std::string program = testkit::agentPath();
    if (!std::filesystem::exists(program)) {
        std::fprintf(stderr, "%s is not built\n", program.c_str());
        return 2;
    }
    testkit::Sandbox sandbox;
    Service service;
    service.demo.addCode("REST-0001");
    std::vector<std::string> env = agentEnv(sandbox, service);
    if (testkit::runChild(program, {"pair", "REST-0001"}, env).status != 0) {
        std::fprintf(stderr, "the agent did not pair\n");
        return 2;
    }
    std::printf("platform: %s%s\n\n",
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen",
                engineAtStart ? "; Qt WebEngine loaded at the agent's start" : "");
    const bool met = benchRest(service, sandbox, idle);
    benchChat(service, sandbox);
    return met ? 0 : 1;
}
