// The cost of the formatter and of a config.json round trip.
#include <benchmark/benchmark.h>

#include "base/format.h"
#include "base/json.h"
#include "core/config.h"

namespace {

void BM_FormatMessage(benchmark::State& state) {
    base::Error cause("dial tcp 127.0.0.1:9100: connect: connection refused");
    for (auto _ : state) {
        // One call takes ASCII and Cyrillic text, an error object, a double and an int, so the
        // time covers every verb in the string.
        std::string s = base::format("%-50s %-8s %s | %q %v %.6g %d", "usb:VID_1FC9&PID_2016@08400000", "usb",
                                     "Термопринтер Xprinter (USB)", "метка «58×40»", cause, 58.5, 16384);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FormatMessage);

void BM_FormatFloat(benchmark::State& state) {
    double v = 0.1;
    for (auto _ : state) {
        std::string s = base::format("%g %.6g", v, v * 3);
        benchmark::DoNotOptimize(s);
        // The value moves on each pass (0.1, 0.47, 0.84), so the formatter does not meet the same
        // digits every time.
        v += 0.37;
    }
}
BENCHMARK(BM_FormatFloat);

core::Config sampleConfig() {
    core::Config cfg;
    cfg.Server = "https://api.example.test/prefix";
    cfg.setAuth(std::string(64, 't'), "device-0123456789");
    cfg.setNetwork(std::vector<std::string>{"192.0.2.10", "printer.local:9101"});
    // The index ends the key, giving twenty different keys from #0 to #19, so none overwrites
    // another.
    for (int i = 0; i < 20; ++i) cfg.Settings["usb:VID_1FC9&PID_2016#" + std::to_string(i)] = {58, 40, 2};
    cfg.setBackupDir("/home/user/Резервные копии");
    return cfg;
}

void BM_ConfigRoundTrip(benchmark::State& state) {
    // Encoded once before the loop, so building the sample is not timed.
    const std::string text = sampleConfig().encode();
    for (auto _ : state) {
        // A new object each pass, so nothing decoded earlier carries over.
        core::Config cfg;
        auto parsed = base::parseJson(text);
        benchmark::DoNotOptimize(decode(*parsed, cfg));
        std::string again = cfg.encode();
        benchmark::DoNotOptimize(again);
    }
    // Twice the text size, as a pass reads the text once and writes it once; the second length is
    // taken to equal the first.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()) * 2);
}
BENCHMARK(BM_ConfigRoundTrip);

}  // namespace
