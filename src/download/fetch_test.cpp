/*
 * Runs fetchResume against HTTP servers inside the test process and compares the returned error,
 * the file left on disk and the headers the server saw. FileServer answers in one of the ways
 * listed in Serve, so a table case pairs a server behaviour with a starting file. The stall test
 * builds its own server and a fake clock, because it has to hold a response open while the
 * watchdog's time is moved by hand. The digest test compares the streamed hash with one taken over
 * the whole string.
 */
#include "download/fetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/encoding.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"

namespace download {
namespace {

// Both the length of body() and the size the tests ask fetchResume for, so Short and Long are
// measured against it.
const int64_t kSize = 1000;

// Neighbouring bytes differ, so a part joined one byte off does not compare equal: byte 400 is
// 'k', since 400 % 26 is 10.
std::string body() {
    std::string b;
    for (int i = 0; i < kSize; ++i) b += static_cast<char>('a' + i % 26);
    return b;
}

// How the file server answers one download.
enum class Serve { Ranges, IgnoreRange, Refuse416, Short, Long, Always206, Error500 };

class FileServer {
public:
    // The handler captures this, so the object has to stay where it was built while the server
    // runs.
    explicit FileServer(Serve how) {
        auto& s = m_http.server();
        s.Get("/file", [this, how](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            range = req.get_header_value("Range");
            encoding = req.get_header_value("Accept-Encoding");
            agent = req.get_header_value("User-Agent");
            answer(how, req, res);
        });
        // Not counted in requests: a followed redirect still shows one request, the one that
        // reaches /file.
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/file"); });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        m_http.start();
    }
    std::string url(const std::string& path = "/file") const { return m_http.url() + path; }

    std::atomic<int> requests{0};
    // The headers of the latest /file request, written on the server's side and read by the tests
    // after fetchResume has returned.
    std::string range, encoding, agent;

private:
    // cpp-httplib answers a Range itself for fixed content; a chunked body
    // is sent as it is, which stands in for servers that get ranges wrong.
    static void sendAsIs(httplib::Response& res, std::string bytes) {
        // The provider runs after the handler has returned, so it owns its bytes instead of
        // pointing at the handler's local string.
        res.set_chunked_content_provider("application/octet-stream",
                                         [bytes = std::move(bytes)](size_t, httplib::DataSink& sink) {
                                             sink.write(bytes.data(), bytes.size());
                                             sink.done();
                                             return true;
                                         });
    }

    static void answer(Serve how, const httplib::Request& req, httplib::Response& res) {
        const std::string b = body();
        size_t from = 0;
        // "bytes=400-" loses its first six characters and stoul stops at the dash, giving 400.
        // Without the header the body starts at 0.
        if (auto r = req.get_header_value("Range"); r.starts_with("bytes=")) from = std::stoul(r.substr(6));
        switch (how) {
            case Serve::Ranges:
                res.set_content(b, "application/octet-stream");
                return;
            case Serve::IgnoreRange:
                // A 200 to a range request makes Target::open truncate the file and count from
                // zero, so the old part must not survive.
                res.status = 200;
                sendAsIs(res, b);
                return;
            case Serve::Refuse416:
                res.status = 416;
                return;
            case Serve::Short:
                if (from > 0) res.status = 206;
                // Ends at byte 990 wherever it starts: from 100 it sends 890 bytes, and 100 + 890
                // is the 990 in the expected error.
                sendAsIs(res, b.substr(from, kSize - 10 - from));
                return;
            case Serve::Long:
                // 1050 bytes against a room of 1001: the write stops at 1001, which is over 1000,
                // so the file is deleted.
                sendAsIs(res, b + std::string(50, 'x'));
                return;
            case Serve::Always206:
                // Sent even when no Range was asked for. With nothing on disk, Target::open
                // refuses the 206 before it creates a file.
                res.status = 206;
                sendAsIs(res, b);
                return;
            case Serve::Error500:
                res.status = 500;
                return;
        }
    }

    testkit::HttpServer m_http;
};

TEST(FetchResume, ResumesWhereTheFileEnds) {
    const std::string full = body();
    struct Case {
        const char* name;
        Serve how;
        std::string before;  // the file before; "-" for none
        std::string path = "/file";
        // Empty means success.
        std::string wantError;
        std::string wantFile;  // "-" for deleted
        std::string wantRange;
        // Zero when the file already has the full length, because fetchResume then returns before
        // it sends anything.
        int wantRequests = 1;
    };
    // The oversized file has 1002 bytes, so it is emptied first and the request carries no Range.
    // The '#' filler shows up if old bytes stay in front of a full body.
    const Case cases[] = {
        {"fresh", Serve::Ranges, "-", "/file", "", full, ""},
        {"resumed", Serve::Ranges, full.substr(0, 400), "/file", "", full, "bytes=400-"},
        {"complete", Serve::Ranges, full, "/file", "", full, "", 0},
        {"larger than expected restarts", Serve::Ranges, full + "zz", "/file", "", full, ""},
        {"range ignored", Serve::IgnoreRange, std::string(400, '#'), "/file", "", full, "bytes=400-"},
        {"416", Serve::Refuse416, full.substr(0, 400), "/file", "сервер не узнал начатый файл, начну заново",
         "-", "bytes=400-"},
        {"short body kept", Serve::Short, "-", "/file", "пришло 990 из 1000 байт", full.substr(0, 990), ""},
        {"short resumed", Serve::Short, full.substr(0, 100), "/file", "пришло 990 из 1000 байт",
         full.substr(0, 990), "bytes=100-"},
        {"long body deleted", Serve::Long, "-", "/file", "файл больше ожидаемого (1000 байт)", "-", ""},
        {"206 unasked", Serve::Always206, "-", "/file", "HTTP 206", "-", ""},
        {"server error keeps the part", Serve::Error500, full.substr(0, 5), "/file", "HTTP 500",
         full.substr(0, 5), "bytes=5-"},
        {"redirect followed", Serve::Ranges, "-", "/moved", "", full, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        FileServer server(c.how);
        std::string path = box.path("Tolvane-0.9.0.download");
        if (c.before != "-") box.write(path, c.before);
        base::Error err = fetchResume(server.url(c.path), path, kSize);
        EXPECT_EQ(err.text(), c.wantError);
        EXPECT_EQ(server.requests.load(), c.wantRequests);
        if (c.wantFile == "-") {
            EXPECT_EQ(testkit::modeOf(path), -1);
        } else {
            EXPECT_EQ(testkit::slurp(path), c.wantFile);
            EXPECT_EQ(testkit::modeOf(path) & 077, c.before == "-" ? 0 : testkit::modeOf(path) & 077);
        }
        // Without a request the recorded headers stay empty and there is nothing to compare.
        if (c.wantRequests > 0) {
            EXPECT_EQ(server.range, c.wantRange);
            EXPECT_EQ(server.encoding, "identity");
            // downloadRequest builds this from core::kVersion, so the literal has to agree with
            // that constant.
            EXPECT_EQ(server.agent, "Tolvane/0.8.0");
        }
    }
}

TEST(FetchResume, NewFilesAreOwnerOnly) {
    testkit::Sandbox box;
    FileServer server(Serve::Ranges);
    std::string path = box.path("d");
    ASSERT_FALSE(fetchResume(server.url(), path, kSize));
    EXPECT_EQ(testkit::modeOf(path), 0600);
}

TEST(FetchResume, OnlyTheWeb) {
    testkit::Sandbox box;
    // Exactly kSize bytes long, so a client that did read it would end with a full-length file and
    // no error.
    box.write(box.path("secret"), std::string(kSize, 's'));
    FileServer server(Serve::Ranges);
    for (std::string url : {"file://" + box.path("secret"), server.url("/to-file")}) {
        SCOPED_TRACE(url);
        std::string path = box.path("d");
        base::Error err = fetchResume(url, path, kSize);
        EXPECT_TRUE(err);
        EXPECT_NE(testkit::slurp(path), std::string(kSize, 's'));
    }
}

TEST(FetchResume, StallIsCancelledBetween60And75Seconds) {
    testkit::Sandbox box;
    base::FakeClock clock;
    std::mutex mu;
    std::condition_variable cv;
    bool sent = false, release = false;
    testkit::HttpServer http;
    http.server().Get("/file", [&](const httplib::Request&, httplib::Response& res) {
        // Promises 1000 bytes, sends 100 on the first call, and on the second call, at offset 100,
        // blocks until the test releases it.
        res.set_content_provider(kSize, "application/octet-stream",
                                 [&](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0) {
                                         std::unique_lock lock(mu);
                                         cv.wait(lock, [&] { return release; });
                                         return false;
                                     }
                                     sink.write(body().data(), 100);
                                     std::lock_guard lock(mu);
                                     sent = true;
                                     cv.notify_all();
                                     return true;
                                 });
    });
    http.start();

    std::string path = box.path("d");
    std::atomic<bool> finished{false};
    base::Error result;
    std::thread download([&] {
        result = fetchResume(http.url() + "/file", path, kSize);
        finished = true;
    });
    {
        std::unique_lock lock(mu);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return sent; }));
    }
    // sent only means the server wrote the bytes. If the first tick ran before they were counted,
    // the quiet time would start at the second tick, and at 75.005 s it would be just 45.003 s.
    for (int i = 0; i < 200 && testkit::slurp(path).size() < 100; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The watchdog's first tick sees the 100 bytes; from then on nothing moves.
    for (int tick = 1; tick <= 4; ++tick) {
        // The watchdog has to be waiting before the clock moves, or the advance would not count
        // towards its tick.
        ASSERT_TRUE(clock.awaitSleepers(1));
        clock.advance(kStallTick);
    }
    // 60.004 s in, quiet for 45 s since the tick that saw the bytes: the
    // watchdog waits for its next tick instead of cancelling.
    ASSERT_TRUE(clock.awaitSleepers(1));
    EXPECT_FALSE(finished.load());
    // Quiet since 15.001 s, so 60.004 s have passed, which is over the limit of 60.
    clock.advance(kStallTick);  // 75.005 s
    // Real time, up to 5 s, for the download thread to notice the cancel.
    for (int i = 0; i < 100 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard lock(mu);
        // Released whether or not the cancel worked, so the blocked provider can return and the
        // join does not hang on it.
        release = true;
        cv.notify_all();
    }
    download.join();
    // This wording needs the cancel flag; a connection that merely broke gives a different
    // message.
    EXPECT_EQ(result.text(), "загрузка встала на 100 из 1000 байт, докачаю");
    EXPECT_EQ(testkit::slurp(path), body().substr(0, 100));
}

TEST(FileSHA256, StreamsTheFile) {
    testkit::Sandbox box;
    // More than four of the 65536-byte reads, so the digest has to carry over from one buffer to
    // the next.
    std::string big(300000, 'q');
    box.write(box.path("f"), big);
    EXPECT_EQ(*fileSHA256(box.path("f")), base::hexEncode(base::sha256(big)));
    EXPECT_FALSE(fileSHA256(box.path("missing")));
}

}  // namespace
}  // namespace download
