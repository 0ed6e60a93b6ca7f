/*
 * Posts the outcome of a copy to the server and retries on failure, either in the caller's own
 * thread or in a spawned task. The tasks share one TaskGroup, the one waitForReports waits on.
 */
#include "backup/report.h"

#include "base/clock.h"
#include "base/spawn.h"
#include "core/server.h"

namespace backup {
namespace {

// Never destroyed: a report may still run while the process exits.
base::TaskGroup& running() {
    static auto* group = new base::TaskGroup;
    return *group;
}

}  // namespace

void backupTaken(const core::Config& cfg, const std::string& name, bool ok, const std::string& error) {
    base::OrderedJson body = base::OrderedJson::object();
    body["name"] = name;
    body["ok"] = ok;
    body["error"] = error;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (core::call(cfg, "/agent/backup/taken", body).error.ok()) return;
        base::sleepFor(std::chrono::seconds(10 * attempt));
    }
}

void backupTakenLater(const core::Config& cfg, std::string name, bool ok, std::string error) {
    // The strings move into the closure, so the task owns them after the caller has returned; cfg
    // is only referenced.
    running().spawn(
        [&cfg, name = std::move(name), ok, error = std::move(error)] { backupTaken(cfg, name, ok, error); });
}

void waitForReports() { running().wait(); }

}  // namespace backup
