// Job overhead of the agent's own work: from the poll answer leaving the
// server to the last job byte arriving at the printer socket, for a 10 KB
// TSPL job on loopback; and jobs per second for 1,000 jobs handed out one
// per poll (printing, history, journal, report and re-discovery included).
// The server long-polls: a poll without a job waits for one, as a real
// server paces an idle agent.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/app.h"
#include "base/encoding.h"
#include "base/json.h"
#include "bench/loopback.h"
#include "bench/ready_printer.h"
#include "native/seam.h"
#include "native/usb/usb_area.h"

namespace {

// Re-discovery after each job lists the USB bus for real, as the program does.
[[maybe_unused]] const bool kAreas = (native::install({.usb = native::realUsb()}), true);

using Steady = std::chrono::steady_clock;

std::string tsplJob(size_t bytes) {
    std::string job = "SIZE 58 mm, 40 mm\r\nGAP 2 mm, 0 mm\r\nCLS\r\nBITMAP 0,0,58,320,0,";
    job.append(bytes - job.size() - 11, '\xAA');
    return job + "\r\nPRINT 1\r\n";
}

using Printer = bench::ReadyPrinter;

// The agent API's poll and result on plain sockets (the bench links no HTTP
// server library): HTTP/1.1 with keep-alive, as the agent's client reuses
// its connections.
class Server {
public:
    Server() {
        m_fd = bench::listenLoopback(64, m_port);
        std::thread([this] { acceptLoop(); }).detach();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void queue(std::string body) {
        std::lock_guard lock(m_mu);
        m_jobs.push_back(std::move(body));
        m_cv.notify_all();
    }
    // Waits for the n-th report in all; the time the last job's answer left.
    Steady::time_point awaitReports(int n) {
        std::unique_lock lock(m_mu);
        m_cv.wait(lock, [&] { return m_reported >= n; });
        return m_answered;
    }

private:
    void acceptLoop() {
        for (;;) {
            int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            std::thread([this, c] { serve(c); }).detach();
        }
    }
    void serve(int c) {
        std::string in;
        char buf[65536];
        for (;;) {
            size_t head = in.find("\r\n\r\n");
            if (head == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                in.append(buf, static_cast<size_t>(n));
                continue;
            }
            size_t length = 0;
            if (size_t at = in.find("Content-Length: "); at != std::string::npos && at < head)
                length = std::strtoul(in.c_str() + at + 16, nullptr, 10);
            while (in.size() < head + 4 + length) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) return (void)::close(c);
                in.append(buf, static_cast<size_t>(n));
            }
            const bool isPoll = in.compare(0, 17, "POST /agent/poll ") == 0;
            in.erase(0, head + 4 + length);
            const std::string body = isPoll ? nextJob() : "{}";
            if (isPoll) noteAnswer();
            const std::string out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
            ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
            if (!isPoll) noteReport();
        }
        ::close(c);
    }
    std::string nextJob() {
        std::unique_lock lock(m_mu);
        m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return !m_jobs.empty(); });
        if (m_jobs.empty()) return R"({"job":null})";
        std::string job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_pending = true;
        return job;
    }
    void noteAnswer() {
        std::lock_guard lock(m_mu);
        if (m_pending) m_answered = Steady::now();
        m_pending = false;
    }
    void noteReport() {
        std::lock_guard lock(m_mu);
        ++m_reported;
        m_cv.notify_all();
    }
    int m_fd, m_port;
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::deque<std::string> m_jobs;
    int m_reported = 0;
    bool m_pending = false;
    Steady::time_point m_answered;
};

// One paired agent for the whole program, in a data folder of its own.
struct Agent {
    Agent() {
        std::string dir = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        if (::mkdtemp(dir.data())) ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        cfg.Server = server.url();
        cfg.setAuth("bench-token", "bench-device");
        a.cfg = &cfg;
        a.paired = true;
        a.startAgent();
    }
    std::string jobBody(const std::string& bytes) {
        base::OrderedJson job = {{"id", "job-" + std::to_string(++next)},
                                 {"printer", "tcp:127.0.0.1:" + std::to_string(printer.port())},
                                 {"format", "tspl"},
                                 {"data", base::base64Encode(bytes)},
                                 {"attempt", 1}};
        return base::writeJson(base::OrderedJson{{"job", job}, {"poll_every", 0}});
    }
    Printer printer;
    Server server;
    core::Config cfg;
    app::App a;
    int next = 0;
    int reported = 0;
};

Agent& agent() {
    static Agent* a = new Agent;  // the loop keeps running until the program ends
    return *a;
}

void BM_JobOverhead(benchmark::State& state) {
    Agent& ag = agent();
    const std::string bytes = tsplJob(10 * 1024);
    for (auto _ : state) {
        ag.server.queue(ag.jobBody(bytes));
        Steady::time_point answered = ag.server.awaitReports(++ag.reported);
        state.SetIterationTime(std::chrono::duration<double>(ag.printer.lastByte() - answered).count());
    }
}
BENCHMARK(BM_JobOverhead)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ThousandJobs(benchmark::State& state) {
    Agent& ag = agent();
    const std::string bytes = tsplJob(10 * 1024);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) ag.server.queue(ag.jobBody(bytes));
        ag.reported += 1000;
        ag.server.awaitReports(ag.reported);
    }
    state.counters["jobs/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThousandJobs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
