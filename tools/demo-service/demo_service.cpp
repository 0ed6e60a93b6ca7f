/*
 * Plays the server for label agents and queues jobs for them, with all state in memory under m_mu.
 * An agent trades a one-time code for a token in claim, and the token then opens the other agent
 * routes through deviceOf. A job goes from submit through queueJob to pollAnswer, which marks it
 * sent, and result closes it as printed or failed; requeue puts it back in line. deviceOf,
 * pollAnswer and putSettings expect m_mu to be held already. The mutex is not recursive, so code
 * holding it must not call public methods that lock it, such as jobs or queueJob.
 */
#include "demo_service.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "base/clock.h"
#include "base/encoding.h"
#include "base/time.h"

namespace demo {
namespace {

// 32 symbols without I, O, 0 and 1, so a code copied by hand has no such lookalikes. Eight of them
// give 32^8, about 10^12, codes.
constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

void answer(httplib::Response& res, int status, const base::Json& body) {
    res.status = status;
    res.set_content(base::writeJson(body), "application/json");
}

void fail(httplib::Response& res, int status, const std::string& message) {
    answer(res, status, base::Json{{"error", message}});
}

// The alphabet must not be empty, or size() - 1 wraps around. Handlers may run on several threads,
// so the shared random_device is used under its own mutex, which is separate from m_mu and lets
// claim call this while holding that one.
std::string randomText(std::string_view alphabet, size_t n) {
    static std::mutex mu;
    static std::random_device source;
    std::lock_guard lock(mu);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string out;
    for (size_t i = 0; i < n; ++i) out += alphabet[pick(source)];
    return out;
}

// Codes are compared without the dash and letter case; what people type
// varies, the code does not.
std::string plainCode(std::string code) {
    // Drops dashes at any position, so "abcd-ef23" and "ABCDEF23" both give "ABCDEF23". The cast
    // to unsigned char matters because toupper is undefined for negative char values, which
    // non-ASCII input can produce.
    std::string out;
    for (char c : code)
        if (c != '-') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// An absent key reads as an empty string and decode's verdict is dropped, so callers cannot tell a
// missing value from an empty one.
std::string textMember(const base::Json& object, std::string_view key) {
    std::string text;
    if (const base::Json* m = base::member(object, key)) (void)base::decode(*m, text);
    return text;
}

// A member of the agent's request; absent or of another type reads as zero.
template <class T>
T member(const base::Json& object, std::string_view key) {
    T value{};
    if (const base::Json* m = base::member(object, key)) (void)base::decode(*m, value);
    return value;
}

// ^XA opens a ZPL label, and finding it anywhere in the file is enough; whatever lacks it counts
// as TSPL.
std::string guessFormat(const std::string& bytes) {
    return bytes.find("^XA") != std::string::npos ? "zpl" : "tspl";
}

}  // namespace

base::Json toJson(const JobRecord& job) {
    return base::Json{{"id", job.id},
                      {"printer", job.printer},
                      {"format", job.format},
                      {"bytes", job.bytes.size()},
                      {"state", job.state},
                      {"attempts", job.attempts},
                      {"printer_status", job.printerStatus},
                      {"error", job.error}};
}

Service::Service(Options options) : m_options(std::move(options)) {}

// The handlers capture this, so the Service must outlive the server's last request. The group in
// the result route becomes matches[1], from which result reads the job ID.
void Service::install(httplib::Server& server) {
    server.Post("/agent/claim", [this](const auto& req, auto& res) { claim(req, res); });
    server.Post("/agent/poll", [this](const auto& req, auto& res) { poll(req, res); });
    server.Post(R"(/agent/jobs/(.+)/result)", [this](const auto& req, auto& res) { result(req, res); });
    server.Post("/agent/settings", [this](const auto& req, auto& res) { agentSettings(req, res); });
    server.Post("/agent/printer", [this](const auto& req, auto& res) { savePrinter(req, res); });
    backup.install(server, [this](const httplib::Request& req) {
        // BackupSide calls this from its own handlers, where nobody holds m_mu yet, while deviceOf
        // needs it for reading m_tokens.
        std::lock_guard lock(m_mu);
        return deviceOf(req);
    });
    server.Post("/jobs", [this](const auto& req, auto& res) { submit(req, res); });
    server.Get("/jobs", [this](const httplib::Request&, httplib::Response& res) {
        base::Json list = base::Json::array();
        for (const auto& job : jobs()) list.push_back(toJson(job));
        answer(res, 200, list);
    });
    server.Post("/settings", [this](const httplib::Request& req, httplib::Response& res) {
        auto parsed = base::parseJson(req.body);
        if (!req.has_param("printer") || !parsed || !parsed->is_object())
            return fail(res, 400, "нужен ?printer=ID и объект JSON с w, h, gap, dpi, flip, protocol");
        setPrinterSettings(req.get_param_value("printer"), *parsed);
        answer(res, 200, base::Json::object());
    });
    server.Post("/codes", [this](const httplib::Request&, httplib::Response& res) {
        answer(res, 200, base::Json{{"code", newCode()}});
    });
    server.Post("/forget", [this](const httplib::Request&, httplib::Response& res) {
        forgetDevices();
        answer(res, 200, base::Json::object());
    });
    server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(page(req.get_header_value("Host")), "text/html; charset=utf-8");
    });
}

// Takes no lock itself, as addCode does. The dash exists only in the returned text: "ABCDEF23" is
// stored and "ABCD-EF23" is handed out.
std::string Service::newCode() {
    std::string code = randomText(kAlphabet, 8);
    addCode(code);
    return code.substr(0, 4) + "-" + code.substr(4);
}

void Service::addCode(const std::string& code) {
    std::lock_guard lock(m_mu);
    m_codes.insert(plainCode(code));
}

std::string Service::queueJob(const std::string& printer, const std::string& format,
                              const std::string& bytes) {
    std::lock_guard lock(m_mu);
    JobRecord job;
    // Jobs are never removed from m_jobs, so size plus one stays unique: the first is job-1, the
    // next job-2.
    job.id = "job-" + std::to_string(m_jobs.size() + 1);
    job.printer = printer;
    job.format = format;
    job.bytes = bytes;
    m_jobs.push_back(job);
    changed();
    return job.id;
}

// Works from any state, printed included. attempts is kept, so a job sent once goes out next as
// attempt 2. An unknown ID changes nothing.
void Service::requeue(const std::string& id) {
    std::lock_guard lock(m_mu);
    for (auto& job : m_jobs)
        if (job.id == id) job.state = "queued";
    changed();
}

// Replaces the printer's whole entry: fields absent from the new object are gone, unlike in
// savePrinter, which edits a copy of the old one.
void Service::setPrinterSettings(const std::string& printer, base::Json settings) {
    std::lock_guard lock(m_mu);
    putSettings(printer, std::move(settings));
}

void Service::putSettings(const std::string& printer, base::Json settings) {
    // Stamps only grow, so the printer set up last is the one with the greatest.
    m_stamp = std::max(m_stamp + 1, static_cast<double>(base::unixSeconds(base::now())));
    settings["updated"] = m_stamp;
    m_settings[printer] = std::move(settings);
    changed();
}

// Unused codes stay valid and m_nextDevice runs on, so a device paired afterwards does not inherit
// an old name.
void Service::forgetDevices() {
    std::lock_guard lock(m_mu);
    m_tokens.clear();
    changed();
}

void Service::setPollEvery(double seconds) {
    std::lock_guard lock(m_mu);
    m_options.pollEvery = seconds;
}

// Returns a copy, file bytes included, so the caller can walk it without the lock while handlers
// go on changing the jobs.
std::vector<JobRecord> Service::jobs() const {
    std::lock_guard lock(m_mu);
    return m_jobs;
}

// Follows the map's order by random token, not the order of pairing.
std::vector<std::string> Service::devices() const {
    std::lock_guard lock(m_mu);
    std::vector<std::string> out;
    for (const auto& [token, device] : m_tokens) out.push_back(device);
    return out;
}

base::Json Service::printersSeen() const {
    std::lock_guard lock(m_mu);
    return m_printers;
}

int Service::polls() const {
    std::lock_guard lock(m_mu);
    return m_polls;
}

// The deadline is fixed once, so repeated wake-ups do not stretch the total wait. The predicate
// runs with m_mu released because it is meant to call methods such as jobs() that lock it. On
// timeout it is asked one last time, and that answer is returned.
bool Service::waitUntil(const std::function<bool(const Service&)>& done,
                        std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(m_mu);
    for (;;) {
        lock.unlock();
        if (done(*this)) return true;
        lock.lock();
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            lock.unlock();
            return done(*this);
        }
    }
}

void Service::changed() { m_changed.notify_all(); }

// Removing the name first keeps it from being listed twice when switched on again. "backup" does
// not belong here, since pollAnswer adds it from the backup side's own switch.
void Service::setFeature(const std::string& name, bool on) {
    std::lock_guard lock(m_mu);
    auto& list = m_options.features;
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    if (on) list.push_back(name);
}

bool Service::knowsDevice(const httplib::Request& req) const {
    std::lock_guard lock(m_mu);
    return !deviceOf(req).empty();
}

// The caller holds m_mu. The prefix is matched exactly, case and space included, and the rest of
// the header is the token; an empty result means no paired device.
std::string Service::deviceOf(const httplib::Request& req) const {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    if (!header.starts_with(kBearer)) return "";
    auto it = m_tokens.find(header.substr(kBearer.size()));
    return it == m_tokens.end() ? "" : it->second;
}

void Service::claim(const httplib::Request& req, httplib::Response& res) {
    std::string code;
    if (auto parsed = base::parseJson(req.body)) code = textMember(*parsed, "code");
    std::lock_guard lock(m_mu);
    // erase both checks and uses up the code in one step under the lock, so of two simultaneous
    // claims with the same code only one gets a token.
    if (m_codes.erase(plainCode(code)) == 0) return fail(res, 403, "код не найден или устарел");
    const std::string token = randomText("0123456789abcdef", 40);
    const std::string device = "dev-" + std::to_string(m_nextDevice++);
    m_tokens[token] = device;
    changed();
    answer(res, 200, base::Json{{"token", token}, {"device", device}});
}

// Building the answer changes state: the oldest queued job becomes sent before the agent has
// received anything. If the response is lost, the job stays sent until requeue. The caller holds
// m_mu.
base::Json Service::pollAnswer() {
    base::Json body = base::Json::object();
    body["job"] = nullptr;
    body["poll_every"] = m_options.pollEvery;
    for (auto& job : m_jobs) {
        if (job.state != "queued") continue;
        job.state = "sent";
        ++job.attempts;
        body["job"] = base::Json{{"id", job.id},
                                 {"printer", job.printer},
                                 {"format", job.format},
                                 {"data", base::base64Encode(job.bytes)},
                                 {"attempt", job.attempts}};
        // Zero makes the agent ask again at once, so a queue drains one job per poll without the
        // usual pause between them.
        body["poll_every"] = 0;
        break;
    }
    body["settings"] = m_settings.empty() ? base::Json(nullptr) : m_settings;
    body["features"] = m_options.features;
    // Extends only the answer's copy of the list. on() takes the backup side's mutex while m_mu is
    // held, so that side must not call back into Service under its own lock.
    if (backup.on()) body["features"].push_back("backup");
    return body;
}

void Service::poll(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(m_mu);
    const std::string device = deviceOf(req);
    if (device.empty()) return fail(res, 401, "устройство не найдено");
    ++m_polls;
    // A poll without a printers array keeps the list from an earlier one; a new array replaces it
    // whole, whichever device sent it.
    if (auto parsed = base::parseJson(req.body))
        if (const base::Json* printers = base::member(*parsed, "printers"); printers && printers->is_array())
            m_printers = *printers;
    answer(res, 200, pollAnswer());
    changed();
}

void Service::result(const httplib::Request& req, httplib::Response& res) {
    auto parsed = base::parseJson(req.body);
    std::lock_guard lock(m_mu);
    if (deviceOf(req).empty()) return fail(res, 401, "устройство не найдено");
    if (!parsed || !parsed->is_object()) return fail(res, 400, "нужен объект JSON");
    const std::string id = req.matches[1];
    for (auto& job : m_jobs) {
        if (job.id != id) continue;
        // Anything but "printed", a missing status included, counts as failed. The job's present
        // state is not checked, so a repeated report overwrites the earlier one.
        job.state = textMember(*parsed, "status") == "printed" ? "printed" : "failed";
        job.printerStatus = textMember(*parsed, "printer_status");
        job.error = textMember(*parsed, "error");
        changed();
        return answer(res, 200, base::Json::object());
    }
    fail(res, 404, "нет такого задания");
}

// With nothing saved this answers an empty object, where a poll sends null.
void Service::agentSettings(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(m_mu);
    if (deviceOf(req).empty()) return fail(res, 401, "устройство не найдено");
    answer(res, 200, base::Json{{"settings", m_settings}});
}

// With "w" a size (and rotation) is saved; without it only the rotation,
// which needs a size saved before.
void Service::savePrinter(const httplib::Request& req, httplib::Response& res) {
    auto parsed = base::parseJson(req.body);
    std::lock_guard lock(m_mu);
    if (deviceOf(req).empty()) return fail(res, 401, "устройство не найдено");
    const std::string printer = parsed ? textMember(*parsed, "printer") : "";
    if (printer.empty()) return fail(res, 400, "нужен объект JSON с printer");
    // Starts from a copy of the saved entry, so fields this request does not carry, such as dpi
    // and protocol, survive.
    base::Json entry = m_settings.contains(printer) ? m_settings[printer] : base::Json::object();
    const bool sized = entry.value("w", 0.0) > 0;
    if (base::member(*parsed, "w")) {
        // All three are rewritten together: a body with w 58 and h 40 but no gap stores a gap of
        // 0.
        for (const char* key : {"w", "h", "gap"}) entry[key] = member<double>(*parsed, key);
    } else if (!sized) {
        return fail(res, 409, "у принтера ещё нет размера этикетки");
    }
    // Set in both cases, so leaving flip out turns it off.
    entry["flip"] = member<bool>(*parsed, "flip");
    putSettings(printer, std::move(entry));
    answer(res, 200, base::Json{{"settings", m_settings}});
}

void Service::submit(const httplib::Request& req, httplib::Response& res) {
    const std::string printer = req.get_param_value("printer");
    // The content is looked at only when format is absent; an empty format parameter stays empty
    // and is refused below.
    std::string format = req.has_param("format") ? req.get_param_value("format") : guessFormat(req.body);
    if (printer.empty() || req.body.empty())
        return fail(res, 400, "нужен ?printer=ID и файл TSPL или ZPL в теле");
    if (format != "tspl" && format != "zpl") return fail(res, 400, "format: tspl или zpl");
    // Called without m_mu, which queueJob takes itself.
    answer(res, 201, base::Json{{"id", queueJob(printer, format, req.body)}});
}

}  // namespace demo
