// journalHas on a full journal and journalAdd with its trimming, per call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include "core/journal.h"

#include "base/files.h"
#include "core/data_dir.h"

namespace {

// A data folder of its own, holding a full journal, for the life of the object.
class FullJournal {
public:
    FullJournal() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        m_root = ::mkdtemp(tmpl.data()) ? tmpl : "";
        ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
        (void)base::writeFileAtomic(core::dataFile("printed.log"), fullJournal());
    }
    ~FullJournal() { std::filesystem::remove_all(m_root); }

private:
    static std::string fullJournal();
    std::string m_root;
};

std::string FullJournal::fullJournal() {
    std::string out;
    for (int i = 0; i < 2100; ++i)
        out += "job-" + std::to_string(100000 + i) + " 2025-03-07T14:05:09+03:00\n";
    return out;
}

void BM_JournalHasFull(benchmark::State& state) {
    FullJournal journal;
    for (auto _ : state) benchmark::DoNotOptimize(core::journalHas("job-not-there"));
}
BENCHMARK(BM_JournalHasFull);

// Each call appends; every hundredth or so trims the file back to 2,000 lines.
void BM_JournalAddWithTrimming(benchmark::State& state) {
    FullJournal journal;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(core::journalAdd("job-" + std::to_string(++i)));
}
BENCHMARK(BM_JournalAddWithTrimming);

}  // namespace
