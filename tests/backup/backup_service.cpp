/*
 * Test help for backups: builds and lists zip archives, and runs a local HTTP service that offers
 * an archive, serves it and notes what the client reports. A test sets the archive before asking
 * offerOf for an offer, since size and digest are computed from it at that moment. Downloads can
 * be held, cut or stalled at a byte offset; release() lets the waiting ones go on. Handlers run on
 * server threads, so the recorded lists and the offer are guarded by one mutex.
 */
#include "backup_service.h"

#include <archive.h>
#include <archive_entry.h>

#include <chrono>
#include <random>

#include "base/encoding.h"

namespace backup::testing {

// The generator's fixed seed gives the same contents on every run. The size is split by whole
// division: 10 bytes make four entries of 2.
std::string makeZip(size_t bytes) {
    std::string out;
    // The memory writer cannot grow its buffer, so 64 KiB are added for zip headers and for
    // deflate's overhead on data that does not shrink.
    out.resize(bytes + (1 << 16));
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:compression=deflate");
    archive_write_open_memory(a, out.data(), out.size(), &used);
    std::mt19937 random(7);
    const size_t entries = 4;
    for (size_t i = 0; i < entries; ++i) {
        // Random bytes do not shrink, so the archive keeps about the size asked for.
        std::string data(bytes / entries, '\0');
        for (char& c : data) c = static_cast<char>(random());
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, ("data/part" + std::to_string(i) + ".json").c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    }
    // Closing writes the zip's central directory and brings used to its final value, so the cut to
    // size has to come after it.
    archive_write_close(a);
    archive_write_free(a);
    out.resize(used);
    return out;
}

std::vector<std::string> zipEntries(const std::string& path) {
    std::vector<std::string> names;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, path.c_str(), 1 << 16) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            // An entry whose data cannot be passed over empties the whole list, so the names
            // before it do not make a damaged archive look good.
            if (archive_read_data_skip(a) != ARCHIVE_OK) {
                names.clear();
                break;
            }
            names.emplace_back(archive_entry_pathname(e));
        }
    }
    archive_read_free(a);
    return names;
}

std::string sha256Hex(const std::string& bytes) { return base::hexEncode(base::sha256(bytes)); }

BackupService::BackupService() {
    auto& s = m_http.server();
    s.Post("/agent/backup", [this](const httplib::Request& req, httplib::Response& res) {
        ++m_asked;
        std::lock_guard lock(m_mu);
        m_offerAuth = req.get_header_value("Authorization");
        res.set_content(m_offer.dump(), "application/json");
    });
    s.Post("/agent/backup/taken", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = base::parseJson(req.body);
        // A body that is not JSON is still recorded, with the fields left at their defaults.
        Taken t;
        if (body) {
            t.name = body->value("name", "");
            t.ok = body->value("ok", false);
            t.error = body->value("error", "");
        }
        t.authorization = req.get_header_value("Authorization");
        std::lock_guard lock(m_mu);
        m_taken.push_back(t);
        // The call is noted before it is refused. With refuseTaken at 2, the first two calls get
        // status 500, the third succeeds, and taken() shows three.
        if (refuseTaken > 0) {
            --refuseTaken;
            res.status = 500;
            return;
        }
        res.set_content("{}", "application/json");
    });
    s.Get("/archive.zip",
          [this](const httplib::Request& req, httplib::Response& res) { serveArchive(req, res); });
    m_http.start();
}

void BackupService::offer(base::Json answer) {
    std::lock_guard lock(m_mu);
    m_offer = std::move(answer);
}

base::Json BackupService::offerOf(const std::string& name, int keep, int checkEvery) const {
    return base::Json{{"enabled", true},
                      {"name", name},
                      {"at", "2025-03-07T03:00:00+03:00"},
                      {"size", m_archive.size()},
                      {"sha256", sha256Hex(m_archive)},
                      {"url", archiveURL()},
                      {"keep", keep},
                      {"check_every", checkEvery}};
}

// Takes no lock, and running downloads read these bytes, so it has to be called before a download
// starts.
void BackupService::setArchive(std::string bytes) { m_archive = std::move(bytes); }

// The flag stays set, so downloads that would wait later pass straight through.
void BackupService::release() {
    std::lock_guard lock(m_mu);
    m_released = true;
    m_cv.notify_all();
}

// Wakes every 50 ms to see whether the client is still there; without that, a client that hung up
// would keep the server thread waiting. False means the connection is gone.
bool BackupService::waitReleased(const httplib::DataSink& sink) {
    std::unique_lock lock(m_mu);
    while (!m_released) {
        m_cv.wait_for(lock, std::chrono::milliseconds(50));
        if (!sink.is_writable()) return false;
    }
    return true;
}

std::vector<Taken> BackupService::taken() {
    std::lock_guard lock(m_mu);
    return m_taken;
}

std::vector<std::string> BackupService::ranges() {
    std::lock_guard lock(m_mu);
    return m_ranges;
}

std::string BackupService::offerAuthorization() {
    std::lock_guard lock(m_mu);
    return m_offerAuth;
}

void BackupService::serveArchive(const httplib::Request& req, httplib::Response& res) {
    ++m_downloads;
    if (req.has_header("Authorization")) m_getAuth = true;
    {
        std::lock_guard lock(m_mu);
        // An empty entry stands for a request without a Range header, so a resumed download can be
        // told from a fresh one.
        m_ranges.push_back(req.get_header_value("Range"));
    }
    // cpp-httplib cuts the provider's bytes to the asked range itself.
    res.set_content_provider(
        m_archive.size(), "application/zip",
        [this, first = true](size_t offset, size_t length, httplib::DataSink& sink) mutable {
            // The provider is called again for each piece, so this flag, held per response, counts
            // the download once.
            if (first) {
                first = false;
                int now = ++m_atOnce;
                // Raises the maximum without a lock. With now at 3 and seen at 2, a failed
                // exchange reloads seen; if another thread has stored 3 by then, the loop ends.
                for (int seen = m_maxAtOnce; now > seen && !m_maxAtOnce.compare_exchange_weak(seen, now);) {
                }
                if (holdEach && !waitReleased(sink)) return false;
            }
            // Pieces of at most 16 KiB keep a large archive from going out in a single call.
            size_t n = std::min<size_t>(length, 16 << 10);
            const int64_t cut = cutAt, stall = stallAt;
            // A negative offset switches the setting off, and a cut takes precedence over a stall.
            const int64_t stop = cut >= 0 ? cut : stall;
            // At the stop a cut ends the connection by returning false, while a stall waits for
            // release() and then sends on.
            if (stop >= 0 && static_cast<int64_t>(offset) >= stop) {
                if (cut >= 0 || !waitReleased(sink)) return false;
            } else if (stop >= 0) {
                // Shortens the piece to end exactly at the stop. With a stop at 20000 and offset
                // 16384, 3616 bytes go out and the next call begins at 20000.
                n = std::min<size_t>(n, static_cast<size_t>(stop) - offset);
            }
            sink.write(m_archive.data() + offset, n);
            m_served += static_cast<int64_t>(n);
            return true;
        },
        [this](bool) { --m_atOnce; });
    (void)req;
}

}  // namespace backup::testing
