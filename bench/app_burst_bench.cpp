// A burst of 500 server jobs: the demo service on loopback (cpp-httplib, as
// the real one is reached) queues them all at once and a paired agent prints
// them to a printer on loopback, re-discovering after each job with the
// system's CUPS tools on PATH. Reports jobs per second and the time from a
// job's queueing to its last byte at the printer (median and slowest).
// BURST_HUNG_CUPS=1 puts an lpstat that never answers first on PATH.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/claim.h"
#include "bench/loopback.h"
#include "bench/ready_printer.h"
#include "demo_service.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kJobs = 500;

const std::string kLabel =
    "SIZE 58 mm, 40 mm\r\nGAP 2 mm, 0 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"Tolvane\"\r\n"
    "BARCODE 10,60,\"128\",80,1,0,2,2,\"4600000000017\"\r\nPRINT 1\r\n";

using Printer = bench::ReadyPrinter;

std::string tempDir() {
    std::string dir = (std::filesystem::temp_directory_path() / "tolvane-burst-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    return dir;
}

// An lpstat that never answers, first on PATH.
void hangCups() {
    const std::string dir = tempDir();
    std::ofstream(dir + "/lpstat") << "#!/bin/sh\nexec sleep 600\n";
    ::chmod((dir + "/lpstat").c_str(), 0755);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (dir + ":" + (path ? path : "")).c_str(), 1);
}

double ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_BurstOf500(benchmark::State& state) {
    if (const char* hung = std::getenv("BURST_HUNG_CUPS"); hung && std::string_view(hung) == "1") hangCups();
    ::setenv("XDG_CONFIG_HOME", tempDir().c_str(), 1);
    demo::Service demo({.pollEvery = 0.05, .features = {}});
    httplib::Server http;
    http.set_tcp_nodelay(true);
    demo.install(http);
    const int port = http.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { http.listen_after_bind(); });
    Printer printer;
    core::Config cfg;
    cfg.Server = "http://127.0.0.1:" + std::to_string(port);
    demo.addCode("BURST-CODE");
    if (app::claimCode(cfg, "BURST-CODE")) std::abort();
    app::App a;
    a.cfg = &cfg;
    a.paired = true;
    a.supportLoops = false;
    a.startAgent();
    const std::string id = "tcp:127.0.0.1:" + std::to_string(printer.port());

    std::vector<Steady::time_point> queued;
    for (auto _ : state) {
        queued.clear();
        for (int i = 0; i < kJobs; ++i) {
            queued.push_back(Steady::now());
            demo.queueJob(id, "tspl", kLabel);
        }
        demo.waitUntil(
            [](const demo::Service& s) {
                int done = 0;
                for (const auto& j : s.jobs()) done += j.state == "printed" || j.state == "failed";
                return done >= kJobs;
            },
            std::chrono::minutes(5));
    }
    const auto printed = printer.printed();
    a.tasks.stop();
    http.stop();
    serving.join();
    if (printed.size() < static_cast<size_t>(kJobs)) {
        state.SkipWithError("not every job reached the printer");
        return;
    }
    // The last burst's jobs are the last ones printed, in queue order.
    std::vector<double> waits;
    for (int i = 0; i < kJobs; ++i) waits.push_back(ms(printed[printed.size() - kJobs + i] - queued[i]));
    std::sort(waits.begin(), waits.end());
    const double seconds = ms(printed.back() - queued.front()) / 1000;
    state.counters["jobs/s"] = kJobs / seconds;
    state.counters["queue_to_print_median_ms"] = waits[waits.size() / 2];
    state.counters["queue_to_print_max_ms"] = waits.back();
}
BENCHMARK(BM_BurstOf500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
