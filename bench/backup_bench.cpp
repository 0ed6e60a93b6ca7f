// One backup copy from a loopback server: the agent's whole take (download,
// digest, rename) beside `curl -o` + `sha256sum` doing the same by hand.
// Peak memory must stay flat as the archive grows.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "backup/backup_now.h"
#include "backup/report.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/json.h"
#include "core/data_dir.h"

namespace {

// Times two ways of fetching the same generated archive over loopback, at the same two sizes. The
// server repeats one pseudo-random block for the whole body, and the digest it offers is computed
// from that same block, so block, digest and body must change together. Each benchmark calls
// scratch() first, because it redirects the process's home and config folders, then starts its own
// server, which lives until the benchmark returns.
constexpr size_t kChunk = 1 << 20;

// The archive's bytes are made as they are sent, so the server holds one chunk.
const std::string& chunk() {
    static const std::string c = [] {
        std::string s(kChunk, '\0');
        // The fixed seed gives the same bytes, and so the same digest for a given size, on every
        // run.
        std::mt19937_64 random(17);
        for (size_t i = 0; i + 8 <= s.size(); i += 8) {
            uint64_t v = random();
            std::memcpy(&s[i], &v, 8);
        }
        return s;
    }();
    return c;
}

std::string digestOf(size_t size) {
    base::Sha256 h;
    // The last piece is cut to what is left: 2.5 MiB would hash as 1, 1 and 0.5 MiB.
    for (size_t done = 0; done < size; done += kChunk)
        h.update(std::string_view(chunk()).substr(0, std::min(kChunk, size - done)));
    return base::hexEncode(h.digest());
}

class ArchiveServer {
public:
    explicit ArchiveServer(size_t size) : m_size(size), m_sha(digestOf(size)) {
        m_http.Post("/agent/backup", [this](const httplib::Request&, httplib::Response& res) {
            // url() is read per request, since the port is still 0 when this handler is
            // registered.
            base::Json offer = {{"enabled", true}, {"name", "b.zip"},         {"size", m_size},
                                {"sha256", m_sha}, {"url", url() + "/b.zip"}, {"keep", 1}};
            res.set_content(offer.dump(), "application/json");
        });
        m_http.Post("/agent/backup/taken", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{}", "application/json");
        });
        m_http.Get("/b.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(m_size, "application/zip",
                                     [](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // httplib calls this again with a higher offset until the
                                         // whole length is sent, so one call may stop at the
                                         // block's end. Offset 1,572,864 gives position 524,288
                                         // and sends at most the 524,288 bytes left in the block.
                                         size_t at = offset % kChunk;
                                         sink.write(chunk().data() + at, std::min(length, kChunk - at));
                                         return true;
                                     });
        });
        // Binding before the thread starts means url() has its port once the constructor returns.
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
        while (!m_http.is_running()) std::this_thread::yield();
    }
    ~ArchiveServer() {
        m_http.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    size_t m_size;
    std::string m_sha;
    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
};

std::string scratch() {
    std::string dir =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/tolvane-backup-bench";
    (void)base::mkdirAll(dir + "/home/.config");
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/home/.config").c_str(), 1);
    return dir;
}

// Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so a later run also
// carries earlier peaks.
double peakMiB(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_BackupNow(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const std::string dir = scratch();
    ArchiveServer server(size);
    core::Config cfg;
    cfg.Server = server.url();
    cfg.setAuth("bench", "bench");
    cfg.setBackupDir(dir + "/copies");
    // Taken once the server and its block exist, so the later peak can be compared with this
    // starting point.
    const double before = peakMiB(RUSAGE_SELF);
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the last pass's copy and state file with the timer paused, so each pass starts
        // without them.
        std::system(("rm -rf '" + dir + "/copies' '" + core::dataFile("backup.json") + "'").c_str());
        state.ResumeTiming();
        backup::Look look = backup::backupNow(cfg);
        // Inside the timed part, so this wait counts towards the result.
        backup::waitForReports();
        if (look.error) state.SkipWithError(look.error.text().c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["peak_MiB"] = peakMiB(RUSAGE_SELF);
    state.counters["peak_before_MiB"] = before;
}

// The two tools' peaks come from /usr/bin/time: a child forked from this
// process would start with this process's own peak.
double toolPeakMiB(const std::string& command, const std::string& report) {
    if (std::system(("/usr/bin/time -f %M -o '" + report + "' " + command + " > /dev/null").c_str()) != 0)
        return -1;
    // The report holds KiB as text: "4096" becomes 4.0 MiB.
    auto kib = base::readFile(report);
    return kib ? std::stod(*kib) / 1024.0 : -1;
}

void BM_CurlAndSha256sum(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const std::string dir = scratch();
    ArchiveServer server(size);
    const std::string file = dir + "/curl.zip";
    double curlPeak = 0, shaPeak = 0;
    for (auto _ : state) {
        curlPeak = std::max(curlPeak,
                            toolPeakMiB("curl -s -o '" + file + "' " + server.url() + "/b.zip", dir + "/t1"));
        // Reads the file curl has just written, so the order matters and the measured time covers
        // both tools.
        shaPeak = std::max(shaPeak, toolPeakMiB("sha256sum '" + file + "'", dir + "/t2"));
        if (curlPeak < 0 || shaPeak < 0) state.SkipWithError("curl or sha256sum failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["curl_peak_MiB"] = curlPeak;
    state.counters["sha256sum_peak_MiB"] = shaPeak;
    std::remove(file.c_str());
}

}  // namespace

// The small size runs first because the peak never falls: after 1 GiB, the 64 MiB figure would
// show the larger run's peak.
BENCHMARK(BM_BackupNow)
    ->Arg(64 << 20)
    ->Arg(1 << 30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// Real time is needed here because the work happens in child processes, whose CPU time is not this
// thread's.
BENCHMARK(BM_CurlAndSha256sum)
    ->Arg(64 << 20)
    ->Arg(1 << 30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
