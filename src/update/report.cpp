/*
 * Sends update outcomes to the server, either in the caller's thread or in a background task.
 * Background reports join one process-wide group, which the process waits on before it exits.
 */
#include "update/report.h"

#include "base/clock.h"
#include "base/spawn.h"
#include "core/server.h"

namespace update {
namespace {

// Never destroyed: a report may still run while the process exits.
base::TaskGroup& reports() {
    static auto* group = new base::TaskGroup;
    return *group;
}

}  // namespace

void reportUpdate(const core::Config& cfg, const std::string& from, const std::string& to,
                  const std::string& status, const std::string& error) {
    base::OrderedJson body = base::OrderedJson::object();
    body["from"] = from;
    body["to"] = to;
    body["status"] = status;
    body["error"] = error;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (core::call(cfg, "/agent/update/report", body).error.ok()) return;
        // The wait grows by 5 s with each failure and also follows the third, so an unreachable
        // server costs 30 s of waiting in all.
        base::sleepFor(std::chrono::seconds(5 * attempt));
    }
}

void reportUpdateLater(const core::Config& cfg, std::string from, std::string to, std::string status,
                       std::string error) {
    // The strings are moved into the task, which may outlive the caller's; cfg is held by
    // reference and must stay alive.
    reports().spawn([&cfg, from = std::move(from), to = std::move(to), status = std::move(status),
                     error = std::move(error)] { reportUpdate(cfg, from, to, status, error); });
}

void waitForReports() { reports().wait(); }

}  // namespace update
