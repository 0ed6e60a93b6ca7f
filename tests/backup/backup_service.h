// The service's backup side for tests: a cpp-httplib server on 127.0.0.1
// that offers one archive, serves it with Range (cut or stalled on demand),
// and records what the agent sent.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"
#include "testkit/http_server.h"

namespace backup::testing {

// A real zip archive (libarchive, deflate) with a few entries of the given total size.
std::string makeZip(size_t bytes);
// What libarchive lists in a zip file; empty when it cannot be read.
std::vector<std::string> zipEntries(const std::string& path);
std::string sha256Hex(const std::string& bytes);

struct Taken {
    std::string name;
    bool ok = false;
    std::string error;
    std::string authorization;
};

class BackupService {
public:
    BackupService();
    std::string url() const { return m_http.url(); }
    std::string archiveURL() const { return m_http.url() + "/archive.zip"; }

    // The next answers of "/agent/backup"; "{}" at first. Changes apply at once.
    void offer(base::Json answer);
    // The usual offer of the served archive under name.
    base::Json offerOf(const std::string& name, int keep = 0, int checkEvery = 0) const;
    void setArchive(std::string bytes);
    const std::string& archive() const { return m_archive; }
    // Serving stops at this file offset: the connection is closed (cut) or
    // held open without bytes until release() (stall). -1: neither.
    std::atomic<int64_t> cutAt{-1}, stallAt{-1};
    void release();
    // Holds each download open at its start until release(), to see overlaps.
    std::atomic<bool> holdEach{false};
    // The next this many reports are answered 500.
    std::atomic<int> refuseTaken{0};

    std::vector<Taken> taken();
    std::vector<std::string> ranges();
    int offersAsked() const { return m_asked; }
    int downloads() const { return m_downloads; }
    int maxAtOnce() const { return m_maxAtOnce; }
    int64_t served() const { return m_served; }
    bool getHadAuthorization() const { return m_getAuth; }
    std::string offerAuthorization();

private:
    void serveArchive(const httplib::Request& req, httplib::Response& res);
    bool waitReleased(const httplib::DataSink& sink);

    std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_released = false;
    base::Json m_offer = base::Json::object();
    std::string m_archive;
    std::vector<Taken> m_taken;
    std::vector<std::string> m_ranges;
    std::string m_offerAuth;
    std::atomic<int> m_asked{0}, m_downloads{0}, m_atOnce{0}, m_maxAtOnce{0};
    std::atomic<int64_t> m_served{0};
    std::atomic<bool> m_getAuth{false};
    testkit::HttpServer m_http;  // last: stops before the members it uses go
};

}  // namespace backup::testing
