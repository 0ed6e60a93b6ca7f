// The doctor command's work (every printer examined, then the text report)
// on a computer with many CUPS queues (300 and 20,000), with a stand-in lpstat on PATH that answers the whole
// listings and the listings of one queue alike, as the real one does. A run should cost about linear time in
// the number of queues. The counters give the tool runs per iteration and the findings made.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "core/config.h"
#include "doctor/examine.h"
#include "doctor/report.h"

namespace {

const char* const kSince = "since Mon 01 Jan 2026 10:00:00 AM UTC";

std::string queueName(int i) { return "Label_" + std::to_string(i); }

// A folder holding the stand-in lpstat and its canned whole listings; HOME
// and PATH point into it while it exists.
class ManyQueues {
public:
    explicit ManyQueues(int count) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        m_root = ::mkdtemp(tmpl.data()) ? tmpl : "";
        writeListings(count);
        writeTool();
        m_oldPath = std::getenv("PATH");
        ::setenv("PATH", (m_root + ":" + m_oldPath).c_str(), 1);
        ::setenv("HOME", (m_root + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root + "/home/.config").c_str(), 1);
        ::setenv("ZENTREL_USB_DIRECT", "0", 1);
    }
    ~ManyQueues() {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        std::filesystem::remove_all(m_root);
    }
    int toolRuns() const {
        const std::string calls = base::readFile(m_root + "/calls.log").value_or("");
        std::filesystem::remove(m_root + "/calls.log");
        return static_cast<int>(std::count(calls.begin(), calls.end(), '\n'));
    }

private:
    void write(const std::string& name, const std::string& text) const {
        if (!base::writeFileAtomic(m_root + "/" + name, text).ok()) std::abort();
    }
    void writeListings(int count) const {
        std::string queues, devices, states, accepting, longListing;
        for (int i = 0; i < count; ++i) {
            const std::string q = queueName(i);
            queues += q + "\n";
            devices += "device for " + q + ": socket://127.0.0.1:" + std::to_string(9100 + i % 100) + "\n";
            states += "printer " + q + " is idle.  enabled " + kSince + "\n";
            accepting += q + " accepting requests " + kSince + "\n";
            longListing += "printer " + q + " is idle.  enabled " + kSince +
                           "\n\tForm mounted:\n\tContent types: any\n\tPrinter types: unknown\n"
                           "\tDescription: Label printer " +
                           std::to_string(i) + "\n\tAlerts: none\n\tConnection: direct\n";
        }
        write("queues", queues);
        write("devices", devices);
        write("states", states);
        write("accepting", accepting);
        write("long", longListing);
    }
    void writeTool() const {
        const std::string path = m_root + "/lpstat";
        write("lpstat",
              "#!/bin/sh\n"
              "d='" +
                  m_root +
                  "'\n"
                  "echo \"$*\" >> \"$d/calls.log\"\n"
                  "case \"$*\" in\n"
                  "'-r') echo 'scheduler is running' ;;\n"
                  "'-e') cat \"$d/queues\" ;;\n"
                  "'-v') cat \"$d/devices\" ;;\n"
                  "'-p') cat \"$d/states\" ;;\n"
                  "'-a') cat \"$d/accepting\" ;;\n"
                  "'-l -p') cat \"$d/long\" ;;\n"
                  "'-W not-completed -o') ;;\n"
                  "'-p '*) echo \"printer $2 is idle.  enabled " +
                  kSince +
                  "\" ;;\n"
                  "'-a '*) echo \"$2 accepting requests " +
                  kSince +
                  "\" ;;\n"
                  "'-l -p '*) printf 'printer %s is idle.\\n\\tDescription: %s\\n' \"$3\" \"$3\" ;;\n"
                  "'-v '*) echo \"device for $2: socket://127.0.0.1:9100\" ;;\n"
                  "'-W not-completed -o '*) ;;\n"
                  "esac\n");
        ::chmod(path.c_str(), 0755);
    }

    std::string m_root, m_oldPath;
};

void BM_DoctorOverQueues(benchmark::State& state) {
    ManyQueues computer(static_cast<int>(state.range(0)));
    core::Config cfg;
    size_t findings = 0;
    for (auto _ : state) {
        auto found = doctor::examinePrinters(cfg);
        findings = found.size();
        benchmark::DoNotOptimize(doctor::reportText(found));
    }
    state.counters["tool_runs"] =
        static_cast<double>(computer.toolRuns()) / static_cast<double>(state.iterations());
    state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_DoctorOverQueues)->Arg(300)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
