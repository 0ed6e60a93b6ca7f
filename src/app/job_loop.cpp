// The paired agent: the job loop that polls the server, prints what it hands
// out and takes in the settings and features that come with each answer.
// startAgent (agent_start.cpp) starts it.
#include <algorithm>
#include <optional>

#include "app/app.h"
#include "app/job.h"
#include "app/print_trace.h"
#include "app/printer_doctor.h"
#include "app/server_features.h"
#include "app/trouble.h"
#include "base/log.h"
#include "base/time.h"
#include "core/build_settings.h"
#include "core/server.h"
#include "printers/print_lock.h"
#include "update/confirm.h"

namespace app {
namespace {

using std::chrono::seconds;

constexpr auto kDiscoveryAge = seconds(60);
// After a job the printers are looked at again, but a burst of jobs reuses a
// listing this young instead of running the CUPS tools after every one.
constexpr auto kFreshListing = seconds(2);
// The wait after a failed poll doubles from 1 s up to this: 1, 2, 4, … 64 s.
constexpr auto kLongestRetry = seconds(64);
// The loop's wait is read from the server; one wrong answer must not
// silence the agent for longer than this.
constexpr double kLongestPollEverySeconds = 3600;

struct pollBody {
    std::optional<Job> job;
    double pollEvery = 0;
    std::optional<::printers::PrinterSettingsTable> settings;
    std::optional<std::vector<std::string>> features;
};

// A member that is absent or null leaves its field absent, as the loop must
// tell "no feature list" from an empty one.
template <class T>
bool decodePresent(const base::Json& v, std::string_view key, std::optional<T>& out) {
    const base::Json* m = base::member(v, key);
    if (!m || m->is_null()) return true;
    T value{};
    using base::decode;
    bool ok = decode(*m, value);
    out = std::move(value);
    return ok;
}

bool decode(const base::Json& v, pollBody& out) {
    if (!v.is_object()) return v.is_null();
    bool ok = base::JsonFields(v).field("poll_every", out.pollEvery).ok();
    ok = decodePresent(v, "job", out.job) && ok;
    ok = decodePresent(v, "settings", out.settings) && ok;
    return decodePresent(v, "features", out.features) && ok;
}

base::OrderedJson pollRequest(const PrinterList& found) {
    base::OrderedJson printers = nullptr;
    if (!found.empty()) {
        printers = base::OrderedJson::array();
        for (const auto& p : found) printers.push_back(::printers::toJson(p));
    }
    base::OrderedJson req = base::OrderedJson::object();
    req["printers"] = printers;
    req["version"] = core::kVersion;
    req["platform"] = core::kSystemName;
    req["app"] = "tolvane";
    return req;
}

base::Duration pollWait(double secondsToWait) {
    if (secondsToWait > kLongestPollEverySeconds)
        base::logf("сервер просит опрашивать раз в %.6g с — опрашиваю раз в час", secondsToWait);
    double s = std::min(secondsToWait, kLongestPollEverySeconds);
    return std::chrono::duration_cast<base::Duration>(std::chrono::duration<double>(s));
}

// Connection state, features and settings of a successful poll; pushes when
// the window has something new to show.
void takeAnswer(App& a, const pollBody& body) {
    bool changed = false;
    {
        std::lock_guard lock(a.mu);
        changed = a.online != Link::online || (body.features && *body.features != a.features);
        a.online = Link::online;
        connectionBack(a);
        if (body.features) {
            a.features = *body.features;
            setServerFeatures(*body.features);
        }
    }
    if (body.settings) {
        a.applySettings(*body.settings);
        a.push();
    } else if (changed) {
        a.push();
    }
}

}  // namespace

void App::poll() {
    base::logf("агент %s, сервер %s, устройство %s", core::kVersion, cfg->Server, cfg->device());
    loadPrintTrace(*this);
    base::Duration retry = seconds(1);
    std::optional<base::MonoTime> lastDiscovery;
    bool jobSinceDiscovery = false;
    PrinterList found;
    while (!tasks.stopping()) {
        while (::printers::workPaused())
            if (!tasks.sleep(seconds(1))) return;
        const auto age = lastDiscovery ? base::monoNow() - *lastDiscovery : base::Duration::max();
        if (age > kDiscoveryAge || (jobSinceDiscovery && age >= kFreshListing)) {
            refreshPrintersSoon();
            lastDiscovery = base::monoNow();
            jobSinceDiscovery = false;
        }
        {
            // The latest discovery's printers: a CUPS listing that finished in
            // its own task since the loop's last discovery is in them.
            std::lock_guard lock(mu);
            found = printers;
        }
        pollBody body;
        core::CallResult r = core::call(*cfg, "/agent/poll", pollRequest(found), body);
        if (r.status == 401) {
            base::logf("сервер не узнал агента: %v — жду новый код", r.error);
            unpair(kForgotten);
            return;
        }
        if (r.error) {
            base::logf("нет связи с сервером: %v (повтор через %s)", r.error, base::formatDuration(retry));
            pollFailed(*this);
            if (!tasks.sleep(retry)) return;
            if (retry < kLongestRetry) retry *= 2;
            continue;
        }
        takeAnswer(*this, body);
        update::confirmUpdate(*cfg);
        if (body.job) {
            const Handled done = handle(*cfg, *body.job, [this](base::Duration d) { return tasks.sleep(d); });
            // Outside the print lock: the doctor only reads, and a drop need not wait for it.
            showJobOutcome(*this, body.job->Printer, done);
            jobSinceDiscovery = true;
        }
        if (body.pollEvery > 0 && !tasks.sleep(pollWait(body.pollEvery))) return;
        retry = seconds(1);
    }
}

}  // namespace app
