#include "backup/report.h"

#include <condition_variable>
#include <mutex>

#include "base/clock.h"
#include "base/spawn.h"
#include "core/server.h"

namespace backup {
namespace {

struct Running {
    std::mutex mu;
    std::condition_variable idle;
    int count = 0;
};

Running& running() {
    static Running r;
    return r;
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
    {
        std::lock_guard lock(running().mu);
        ++running().count;
    }
    base::spawn([&cfg, name = std::move(name), ok, error = std::move(error)] {
        backupTaken(cfg, name, ok, error);
        std::lock_guard lock(running().mu);
        if (--running().count == 0) running().idle.notify_all();
    });
}

void waitForReports() {
    std::unique_lock lock(running().mu);
    running().idle.wait(lock, [] { return running().count == 0; });
}

}  // namespace backup
