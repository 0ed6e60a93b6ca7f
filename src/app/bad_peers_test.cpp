// Servers and printers that misbehave: each gives its error text, and the
// job loop goes on to print the next job.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "app/agent_fixture.h"
#include "base/files.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/server.h"
#include "testkit/background.h"
#include "testkit/sanitizer.h"
#include "testkit/text.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::AgentFixture;

class BadPeers : public AgentFixture {
protected:
    BadPeers() {
        (void)base::mkdirAll(sandbox.dataDir(), 0700);
        base::openLogFile(sandbox.dataDir() + "/agent.log");
    }
    std::string log() const { return testkit::slurp(sandbox.dataDir() + "/agent.log"); }
    // The loop logs from its own thread, so the file is read again until the text appears or 10
    // seconds pass. The whole file is searched, so each expected text must differ from those of
    // earlier steps.
    bool logHas(const std::string& text) {
        return testkit::waitUntil([&] { return testkit::has(log(), text); }, 10s);
    }
};

// A body made as it is sent: length bytes of what at(p) gives.
void streamed(httplib::Response& res, size_t length, std::function<char(size_t)> at) {
    // Each call sends at most 1 MiB from the offset, so a large body is never held whole: 64 MiB
    // and one byte goes out as 64 full chunks and a last one of a single byte. The lambda copies
    // at, as it runs after streamed has returned.
    res.set_content_provider(length, "application/json", [=](size_t offset, size_t, httplib::DataSink& sink) {
        std::string chunk;
        for (size_t p = offset; p < std::min(length, offset + (1 << 20)); ++p) chunk += at(p);
        return sink.write(chunk.data(), chunk.size());
    });
}

TEST_F(BadPeers, ServerAnswersThatFailThePollAndTheLoopGoesOn) {
    // A sanitizer build takes some seconds for the 64 MiB answers themselves.
    core::setCallTimeout(testkit::kSanitizer ? 15s : 1500ms);
    struct Case {
        const char* name;
        std::function<void(httplib::Response&)> answer;
        std::string logged;
    };
    const Case cases[] = {
        {"a byte a second",
         [](httplib::Response& res) {
             // The pauses of 1 second are shorter than the 1.5 second limit, so only a limit on
             // the whole call ends this; all 100 bytes would take 100 seconds.
             res.set_content_provider(100, "application/json", [](size_t, size_t, httplib::DataSink& sink) {
                 std::this_thread::sleep_for(1s);
                 return sink.write("{", 1);
             });
         },
         "/agent/poll\": Operation timed out after"},
        {"64 MiB and one byte",
         [](httplib::Response& res) { streamed(res, core::kMaxAnswerBytes + 1, [](size_t) { return 'x'; }); },
         "нет связи с сервером: сервер ответил не JSON: " + std::string(200, 'x') + " (повтор через 1s)"},
        {"truncated JSON",
         [](httplib::Response& res) { res.set_content(R"({"job":{"id":"j)", "application/json"); },
         R"(нет связи с сервером: сервер ответил не JSON: {"job":{"id":"j (повтор через 1s))"},
        {"closed mid-body",
         [](httplib::Response& res) {
             // Promises 1000 bytes, sends 7 and then gives up by returning false, which closes the
             // connection: 1000 - 7 = 993 bytes remain, the number in the expected line.
             res.set_content_provider(1000, "application/json",
                                      [](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0) return false;
                                          return sink.write(R"({"job":)", 7);
                                      });
         },
         "/agent/poll\": transfer closed with 993 bytes remaining to read (повтор через 1s)"},
        {"60 MiB of empty objects",
         [](httplib::Response& res) {
             // Below the size limit of 64 MiB, so the limit on values has to stop it. An empty
             // object and its comma take 3 bytes, so 100000 values are passed after about 300 KB.
             constexpr size_t kTotal = size_t{60} << 20;
             streamed(res, kTotal, [](size_t p) {
                 return p == 0 ? '[' : p == kTotal - 1 ? ']' : "{},"[(p - 1) % 3];
             });
         },
         "нет связи с сервером: сервер ответил не JSON: ответ слишком сложен для разбора: больше 100000 "
         "значений"},
    };
    startPaired();
    ASSERT_TRUE(awaitPolls(1));
    size_t polls = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is moved only once the loop sleeps on it, so that the whole advance counts
        // towards that sleep.
        ASSERT_TRUE(clock.awaitSleepers(1));
        bool once = false;
        // Spoils one poll: the first sets once, and later polls and other paths return false and
        // get the demo service's answer. The handler holds once and c by reference, so it is
        // removed before the row ends.
        setFault([&](const httplib::Request& req, httplib::Response& res) {
            if (req.path != "/agent/poll" || once) return false;
            once = true;
            c.answer(res);
            return true;
        });
        clock.advance(2s);
        ASSERT_TRUE(awaitPolls(++polls));
        EXPECT_TRUE(logHas(c.logged)) << log();
        ASSERT_TRUE(clock.awaitSleepers(1));
        setFault({});
        // The retry comes after the 1 second named in the log. It is answered normally, so each
        // row adds two polls: 11 in all after the five rows.
        clock.advance(1s);
        ASSERT_TRUE(awaitPolls(++polls));
    }
    const std::string id = demo.queueJob(printerID(), "tspl", "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n");
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(2s);
    EXPECT_EQ(jobOnceReported(id).state, "printed");
    core::setCallTimeout(10s);
}

// A listener of the test's own on 127.0.0.1 (a printer, a server): serve
// gets each connection.
class OwnListener {
public:
    // Binds port 0, so the system picks a free port, which getsockname then reads back. serve runs
    // on the accepting thread, so a second connection waits until it returns, and serve has to see
    // to closing the descriptor it is given.
    explicit OwnListener(std::function<void(int)> serve) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(m_fd, 4);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this, serve] {
            for (int c; (c = ::accept(m_fd, nullptr, nullptr)) >= 0;) serve(c);
        });
    }
    // On Linux, shutting the socket down makes the blocked accept return an error, which ends the
    // loop; without it join would wait forever. The descriptor is closed only after the thread no
    // longer uses it.
    ~OwnListener() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    std::string id() const { return "tcp:127.0.0.1:" + std::to_string(m_port); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd = -1, m_port = 0;
    std::thread m_thread;
};

TEST_F(BadPeers, PrintersThatMisbehaveGiveTheirErrorAndTheLoopGoesOn) {
    // Resets the connection once it has read a little of the job.
    OwnListener resetting([](int fd) {
        char buf[1024];
        (void)::recv(fd, buf, sizeof buf, 0);
        // A linger time of zero makes close send a reset instead of an orderly end.
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd);
    });
    // Answers the status query with 64 KiB of bytes (0x04, out of paper).
    OwnListener chatty([](int fd) {
        std::string job;
        char buf[4096];
        // The end of the job is tested before each read, so no read blocks once the status query
        // has come.
        for (ssize_t n; !job.ends_with("\x1b!?") && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            job.append(buf, n);
        const std::string garbage(64 << 10, '\x04');
        (void)::send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
        // Reads until the agent closes: closing with unread bytes would reset the connection and
        // could lose the answer.
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
        ::close(fd);
    });
    // Takes the connection and never reads, so its receive window fills
    // (and the agent's closing never gets through); the test lets go.
    std::mutex heldMu;
    // Like heldMu, declared before deaf, whose destructor joins the thread that uses both.
    std::vector<int> held;
    OwnListener deaf([&](int fd) {
        std::lock_guard lock(heldMu);
        held.push_back(fd);
    });
    const std::string label = "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n";
    // Taken by the first poll, which no advance woke, so the clock moves on
    // at once while the agent waits for the printer to take bytes.
    const std::string stalled = demo.queueJob(deaf.id(), "tspl", label + std::string(16 << 20, ' '));
    startPaired();
    // The 30 seconds the printer is given run on the test's clock, so steps of 5 seconds use them
    // up in about six turns instead of half a minute.
    ASSERT_TRUE(testkit::waitUntil(
        [&] {
            clock.advance(5s);
            for (const auto& j : demo.jobs())
                if (j.id == stalled) return j.state == "failed";
            return false;
        },
        testkit::kSanitizer ? 120s : 20s));  // a sanitizer build takes tens of seconds for 16 MiB
    EXPECT_EQ(jobOnceReported(stalled).error,
              "принтер " + deaf.id().substr(4) + " не принял данные за 30 секунд");
    {
        std::lock_guard lock(heldMu);
        for (int fd : held) ::close(fd);
    }
    // The doctor then examines the deaf printer and waits a second of the
    // clock for its status byte before the loop sleeps again.
    ASSERT_TRUE(testkit::waitUntil(
        [&] {
            // Checked before the clock moves: an advance after the loop has gone to sleep would
            // eat into its wait for the next poll.
            if (clock.sleepers() > 0) return true;
            clock.advance(1s);
            return false;
        },
        testkit::kSanitizer ? 60s : 10s));
    // As large as the stalled job, so the agent is still sending when the reset arrives.
    const std::string reset = demo.queueJob(resetting.id(), "tspl", label + std::string(16 << 20, ' '));
    clock.advance(2s);
    const auto failed = jobOnceReported(reset);
    EXPECT_EQ(failed.state, "failed");
    EXPECT_TRUE(failed.error.starts_with("ошибка отправки на принтер 127.0.0.1:")) << failed.error;
    const std::string status = demo.queueJob(chatty.id(), "tspl", label);
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(2s);
    const auto printed = jobOnceReported(status);
    // The status is reported beside the state: the job counts as printed though the printer says
    // it is out of paper.
    EXPECT_EQ(printed.state, "printed");
    EXPECT_EQ(printed.printerStatus, "out of paper");
    const std::string next = demo.queueJob(printerID(), "tspl", label);
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(2s);
    EXPECT_EQ(jobOnceReported(next).state, "printed");
}

// One request read from a connection: its head, and a body of its Content-Length.
std::optional<httplib::Request> readRequest(int fd) {
    std::string in;
    char buf[4096];
    size_t headEnd;
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return std::nullopt;
        in.append(buf, n);
    }
    httplib::Request req;
    size_t contentLength = 0;
    const auto lines = base::split(in.substr(0, headEnd), "\r\n");
    const auto words = base::split(lines[0], " ");
    if (words.size() != 3) return std::nullopt;
    req.method = words[0];
    req.path = words[1];
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t colon = lines[i].find(':');
        if (colon == std::string::npos) continue;
        const std::string name = lines[i].substr(0, colon);
        const std::string value(base::trimSpace(lines[i].substr(colon + 1)));
        if (base::equalFold(name, "content-length"))
            contentLength = std::stoul(value);
        else if (!base::equalFold(name, "host") && !base::equalFold(name, "accept-encoding") &&
                 !base::equalFold(name, "connection"))
            req.headers.emplace(name, value);
    }
    // Part of the body, or all of it, may have come with the head; the 4 skips the two line ends
    // that close the head.
    req.body = in.substr(headEnd + 4);
    while (req.body.size() < contentLength) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return std::nullopt;
        req.body.append(buf, n);
    }
    return req;
}

// A server of the old kind in front of the demo service: every answer is
// HTTP/1.0 with no Content-Length, the body ending where the connection
// closes. A poll answer is cut to cutPoll bytes while that is not negative.
class OldServer {
public:
    explicit OldServer(int demoPort)
        : m_demoPort(demoPort), m_listener([this](int fd) {
              serve(fd);
              ::close(fd);
          }) {}
    std::string url() const { return m_listener.url(); }
    std::atomic<long> cutPoll{-1};
    std::string lastCut() {
        std::lock_guard lock(m_mu);
        return m_lastCut;
    }

private:
    void serve(int fd) {
        auto req = readRequest(fd);
        if (!req) return;
        httplib::Client demo("127.0.0.1", m_demoPort);
        auto res = demo.send(*req);
        if (!res) return;
        std::string body = res->body;
        // exchange takes the cut and disarms it in one step, so it spoils one poll only; a request
        // for another path puts it back. min keeps resize from padding a shorter body with zero
        // bytes.
        if (const long cut = cutPoll.exchange(-1); cut >= 0 && req->path == "/agent/poll") {
            body.resize(std::min<size_t>(body.size(), cut));
            std::lock_guard lock(m_mu);
            m_lastCut = body;
        } else if (cut >= 0) {
            cutPoll = cut;
        }
        const std::string answer =
            "HTTP/1.0 " + std::to_string(res->status) + +(res->status == 200 ? " OK" : " Not OK") +
            "\r\nContent-Type: " + res->get_header_value("Content-Type") + "\r\n\r\n" + body;
        (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    int m_demoPort;
    std::mutex m_mu;
    std::string m_lastCut;
    // Declared last, so it is built after and destroyed before the members its thread uses.
    OwnListener m_listener;
};

TEST_F(BadPeers, AnswersThatEndWhereTheServerClosesTheConnection) {
    OldServer old(http.port());
    cfg.Server = old.url();
    const std::string label = "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n";
    startPaired();
    ASSERT_TRUE(awaitPolls(1));
    const std::string whole = demo.queueJob(printerID(), "tspl", label);
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(2s);
    EXPECT_EQ(jobOnceReported(whole).state, "printed");

    ASSERT_TRUE(clock.awaitSleepers(1));
    // Armed while the loop sleeps, so its next poll takes it. With no Content-Length the cut
    // answer looks complete, and only parsing it as JSON shows the loss.
    old.cutPoll = 12;
    clock.advance(2s);
    EXPECT_TRUE(
        logHas("нет связи с сервером: сервер ответил не JSON: " + old.lastCut() + " (повтор через 1s)"))
        << log();
    EXPECT_EQ(old.lastCut().size(), 12u);
    const std::string next = demo.queueJob(printerID(), "tspl", label);
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(2s);
    EXPECT_EQ(jobOnceReported(next).state, "printed");
}

}  // namespace
}  // namespace app
