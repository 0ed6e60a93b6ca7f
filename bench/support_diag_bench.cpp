// buildDiag over an agent.log of 1 MB and of 2 GB (sparse, so the disk does
// not fill): logs grow for years, the report must cost the same. The
// counters give the report's size and how far the process's peak memory grew
// while the benchmark ran.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "core/config.h"
#include "core/data_dir.h"
#include "support/diag_report.h"

namespace {

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A fresh home whose log is `size` bytes, of which the last megabyte is text.
std::string makeHome(long long size) {
    char pattern[] = "/tmp/tolvane-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    (void)base::mkdirAll(core::appDir());
    std::string text;
    for (int i = 0; text.size() < (1 << 20); ++i)
        text += "2026/03/07 03:15:04 задание " + std::to_string(i) + " напечатано на usb:1-2\n";
    const int fd = ::open(core::dataFile("agent.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const long long at = size - static_cast<long long>(text.size());
    if (fd < 0 || ::pwrite(fd, text.data(), text.size(), at > 0 ? at : 0) < 0) std::abort();
    ::close(fd);
    return root;
}

void BM_BuildDiag(benchmark::State& state) {
    const std::string root = makeHome(state.range(0));
    core::Config cfg;
    cfg.Server = "https://api.example.com";
    cfg.setAuth("token-for-the-bench", "dev-1");
    const support::PrinterList printers{{"usb:1-2", "usb", "Xprinter XP-365B"},
                                        {"cups:Office", "cups", "Office"}};
    const long before = peakKb();
    size_t bytes = 0;
    for (auto _ : state) {
        auto d = support::buildDiag(cfg, printers, {"chat"});
        bytes = d.report["log"].get_ref<const std::string&>().size();
        benchmark::DoNotOptimize(d);
    }
    state.counters["log_tail_bytes"] = static_cast<double>(bytes);
    state.counters["peak_growth_kb"] = static_cast<double>(peakKb() - before);
    std::filesystem::remove_all(root);
}

BENCHMARK(BM_BuildDiag)->Arg(1LL << 20)->Arg(2LL << 30)->Unit(benchmark::kMicrosecond);

}  // namespace
