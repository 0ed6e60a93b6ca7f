// One server print job: printed at most once (the journal guard under the
// print lock) and its outcome reported back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/clock.h"
#include "base/error.h"
#include "base/json.h"
#include "core/config.h"

namespace app {

struct Job {
    std::string ID;
    std::string Printer;
    std::string Format;  // "tspl" or "zpl", passed to the printer as the language
    std::string Data;    // base64
    int64_t Attempt = 0;
};

bool decode(const base::Json& v, Job& out);

// Waits between report attempts; false ends the retries (the agent is stopping).
using Sleep = std::function<bool(base::Duration)>;
bool sleepOnClock(base::Duration d);

// What a handled job leaves for the window.
struct Handled {
    base::Error printerError;  // set when the job failed on its printer
    int labels = 0;            // the labels of a job that printed now
};

// Prints one job under the print lock and reports it before releasing it.
Handled handle(const core::Config& cfg, const Job& job, const Sleep& sleep = sleepOnClock);
// Up to five attempts, waiting 2, 4, 6, 8 and 10 seconds after the failures.
void report(const core::Config& cfg, const std::string& jobID, const base::OrderedJson& result,
            const Sleep& sleep = sleepOnClock);
// Why the ID cannot be a journal key or a result path segment; "" when it can.
std::string jobIDProblem(std::string_view id);
// "/agent/jobs/" + ID + "/result", the ID escaped so that it stays one path segment.
std::string resultPath(const std::string& jobID);

}  // namespace app
