// Test side of an update: a server that offers one release and records the
// reports, and releases signed by the test key this build trusts.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/encoding.h"
#include "base/files.h"
#include "base/json.h"
#include "core/build_settings.h"
#include "release/manifest.h"
#include "signing.h"
#include "tar_writer.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"

namespace update::testing {

inline make_release::SigningKey testKey() {
    auto key = make_release::SigningKey::read(std::string(TOLVANE_TEST_KEY_DIR) + "/update.key");
    EXPECT_TRUE(key);
    return *key;
}

// Describes the archive by its real hash and size, under the path ReleaseServer serves. The
// signature is made last, over platform, version, hash and size; a test that changes one of these
// afterwards has to sign again if the manifest is to stay valid.
inline release::Manifest signedFor(const std::string& archive, std::string version = "0.9.0",
                                   std::string platform = std::string(core::kUpdatePlatform)) {
    release::Manifest m{std::move(platform),
                        std::move(version),
                        "/releases/r.tar.gz",
                        base::hexEncode(base::sha256(archive)),
                        static_cast<int64_t>(archive.size()),
                        ""};
    m.Sig = base::base64Encode(testKey().sign(release::Canonical(m.Platform, m.Version, m.SHA256, m.Size)));
    return m;
}

// Writes an archive with the given entries and returns its bytes.
inline std::string archiveOf(const testkit::Sandbox& box,
                             const std::function<void(make_release::TarWriter&)>& entries) {
    // The name is fixed, so a second call in the same sandbox reuses the file; bytes returned
    // earlier are the caller's own copy.
    std::string path = box.path("made.tar.gz");
    auto tar = make_release::TarWriter::create(path);
    EXPECT_TRUE(tar);
    entries(*tar);
    // Closed before it is read back, so that the finished archive is returned. A true result here
    // means an error.
    EXPECT_FALSE(tar->close());
    return testkit::slurp(path);
}

// Has the signature archiveOf takes for its entries, so it can be passed by name. The program is a
// small script, with 0755 to make it executable.
inline void goodBundle(make_release::TarWriter& t) {
    (void)t.addFolder("Tolvane.app");
    (void)t.addFolder("Tolvane.app/Contents");
    (void)t.addFolder("Tolvane.app/Contents/MacOS");
    (void)t.addFile("Tolvane.app/Contents/MacOS/Tolvane", "#!/bin/sh\necho new\n", 0755);
}

struct Report {
    std::string from, to, status, error;
    bool operator==(const Report&) const = default;
};

// Plays the update service: it answers checks with the current offer, serves the archive and
// stores reports. The handlers run on the server's threads, so they share the plain members with
// the test under m_mu. Use offerRelease() to change the offer while requests may arrive, since it
// sets archive and manifest together; the atomic members can be set at any time.
class ReleaseServer {
public:
    ReleaseServer() {
        auto& s = m_http.server();
        s.Post("/agent/update", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mu);
            // Recorded before the failure switch is looked at, so checkCount() includes checks
            // answered 500.
            checks.push_back(req.body);
            if (failChecks) {
                res.status = 500;
                return;
            }
            base::OrderedJson answer = base::OrderedJson::object();
            // Without an offer the key is still sent, holding a default-made JSON value.
            answer["update"] = offer ? release::toJson(*offer) : base::OrderedJson();
            res.set_content(base::writeJson(answer), "application/json");
        });
        s.Post("/agent/update/report", [this](const httplib::Request& req, httplib::Response& res) {
            auto j = base::parseJson(req.body);
            std::lock_guard lock(m_mu);
            // Counts refused reports as well: with refuseReports at 2, three posts give three
            // attempts and one stored report.
            ++reportAttempts;
            if (refuseReports > 0) {
                --refuseReports;
                res.status = 500;
                return;
            }
            m_reports.push_back({(*j)["from"], (*j)["to"], (*j)["status"], (*j)["error"]});
            res.set_content("{}", "application/json");
        });
        s.Get("/releases/r.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_mu);
            ++downloads;
            res.set_content(body, "application/octet-stream");
        });
        m_http.start();
    }

    std::string url() const { return m_http.url(); }
    void offerRelease(const std::string& archive, const release::Manifest& m) {
        std::lock_guard lock(m_mu);
        body = archive;
        offer = m;
    }
    // Waits (for real, a few seconds at most) until n reports came in.
    std::vector<Report> reports(size_t n) {
        // 500 rounds of 10 ms make about 5 s. On time-out the result holds fewer than n reports,
        // so callers must check its size; it may also hold more than n.
        for (int i = 0; i < 500; ++i) {
            {
                // The inner block frees the lock before the sleep; held through it, the lock would
                // keep the report handler from storing anything.
                std::lock_guard lock(m_mu);
                if (m_reports.size() >= n) return m_reports;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(m_mu);
        return m_reports;
    }
    // The reports taken so far, without waiting.
    std::vector<Report> reportsSoFar() {
        std::lock_guard lock(m_mu);
        return m_reports;
    }
    size_t checkCount() {
        std::lock_guard lock(m_mu);
        return checks.size();
    }

    std::string body;
    std::optional<release::Manifest> offer;
    std::vector<std::string> checks;
    int downloads = 0;
    std::atomic<int> refuseReports{0};  // answered 500 before any is taken
    std::atomic<int> reportAttempts{0};
    std::atomic<bool> failChecks{false};

private:
    std::mutex m_mu;
    std::vector<Report> m_reports;
    // Declared last so that it is destroyed first: its destructor stops the server and joins the
    // thread while the mutex and the members the handlers use still exist.
    testkit::HttpServer m_http;
};

}  // namespace update::testing
