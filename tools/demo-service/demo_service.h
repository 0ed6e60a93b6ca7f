// An in-memory stand-in for the service's server: the agent API
// (/agent/claim, /agent/poll, /agent/jobs/ID/result, /agent/settings,
// /agent/printer) and a small side for
// people and scripts that queues label files and shows their outcomes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <httplib.h>

#include "base/json.h"
#include "demo_backup.h"

namespace demo {

struct Options {
    double pollEvery = 2;  // seconds, sent when no job is waiting
    std::vector<std::string> features;
};

struct JobRecord {
    std::string id, printer, format;
    std::string bytes;
    std::string state = "queued";  // queued, sent, printed, failed
    int attempts = 0;
    std::string printerStatus, error;
};

class Service {
public:
    explicit Service(Options options = {});

    // Routes of both sides onto the server.
    void install(httplib::Server& server);

    // A fresh one-time code in its display form (ABCD-EF23).
    std::string newCode();
    void addCode(const std::string& code);
    // Queues a job; the ID it gets.
    std::string queueJob(const std::string& printer, const std::string& format, const std::string& bytes);
    // Hands the job out again with the next poll, as after a lost report.
    void requeue(const std::string& id);
    // w, h, gap, dpi, flip, protocol of one printer; stamped with the time.
    void setPrinterSettings(const std::string& printer, base::Json settings);
    // Every device is forgotten: its next request is answered 401.
    void forgetDevices();
    void setPollEvery(double seconds);
    // Switches a feature of the poll answer ("chat", "notices", ...).
    void setFeature(const std::string& name, bool on);
    // Whether the request's bearer token belongs to a paired device.
    bool knowsDevice(const httplib::Request& req) const;

    std::vector<JobRecord> jobs() const;
    std::vector<std::string> devices() const;
    base::Json printersSeen() const;
    int polls() const;
    // Waits until the predicate holds; it is checked after every change.
    bool waitUntil(const std::function<bool(const Service&)>& done, std::chrono::milliseconds timeout) const;

    // The people's page; host is the address people reach the service at.
    std::string page(const std::string& host) const;

    // The backup side; it adds "backup" to the features while switched on.
    BackupSide backup;

private:
    base::Json pollAnswer();
    void changed();
    std::string deviceOf(const httplib::Request& req) const;
    void claim(const httplib::Request& req, httplib::Response& res);
    void poll(const httplib::Request& req, httplib::Response& res);
    void result(const httplib::Request& req, httplib::Response& res);
    void submit(const httplib::Request& req, httplib::Response& res);
    void agentSettings(const httplib::Request& req, httplib::Response& res);
    void savePrinter(const httplib::Request& req, httplib::Response& res);
    // Stores one printer's entry with a new stamp; caller holds m_mu.
    void putSettings(const std::string& printer, base::Json settings);

    mutable std::mutex m_mu;
    mutable std::condition_variable m_changed;
    Options m_options;
    std::set<std::string> m_codes;                // without the dash
    std::map<std::string, std::string> m_tokens;  // token -> device
    std::vector<JobRecord> m_jobs;
    base::Json m_settings = base::Json::object();
    base::Json m_printers = base::Json::array();
    int m_polls = 0;
    int m_nextDevice = 1;
    double m_stamp = 0;
};

base::Json toJson(const JobRecord& job);
// Text from agents and people goes into pages as text, never as markup.
std::string escapeHtml(std::string_view text);

}  // namespace demo
