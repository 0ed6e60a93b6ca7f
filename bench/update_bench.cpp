// Download and digest of a release archive on loopback: throughput, and how
// much the process's peak memory grows (it should not grow with the size:
// the body is streamed to the file and the digest streams the file).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "download/fetch.h"

namespace {

long peakRssKiB() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_DownloadAndDigest(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    // Served piece by piece from one page, so the server side costs no memory.
    static const std::string page(1 << 16, 'r');
    httplib::Server server;
    server.Get("/r.tar.gz", [size](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(size, "application/octet-stream",
                                 [](size_t offset, size_t length, httplib::DataSink& sink) {
                                     size_t n = std::min(length, page.size() - offset % page.size());
                                     return sink.write(page.data() + offset % page.size(), n);
                                 });
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    char dir[] = "/tmp/tolvane-bench-XXXXXX";
    ::mkdtemp(dir);
    const std::string path = std::string(dir) + "/Tolvane-9.9.9.download";
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/r.tar.gz";
    long before = peakRssKiB();
    for (auto _ : state) {
        ::unlink(path.c_str());
        if (auto err = download::fetchResume(url, path, static_cast<int64_t>(size)))
            state.SkipWithError(err.text().c_str());
        auto digest = download::fileSHA256(path);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(peakRssKiB() - before) / 1024.0;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakRssKiB()) / 1024.0;
    ::unlink(path.c_str());
    ::rmdir(dir);
    server.stop();
    serving.join();
}
BENCHMARK(BM_DownloadAndDigest)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
