// Servers and printers that misbehave: each gives its error text, and the
// job loop goes on to print the next job.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "app/agent_fixture.h"
#include "base/files.h"
#include "base/log.h"
#include "core/server.h"
#include "testkit/background.h"
#include "testkit/sanitizer.h"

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
    bool logHas(const std::string& text) {
        return testkit::waitUntil([&] { return log().find(text) != std::string::npos; }, 10s);
    }
};

// A body made as it is sent: length bytes of what at(p) gives.
void streamed(httplib::Response& res, size_t length, std::function<char(size_t)> at) {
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
             res.set_content_provider(1000, "application/json",
                                      [](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0) return false;
                                          return sink.write(R"({"job":)", 7);
                                      });
         },
         "/agent/poll\": transfer closed with 993 bytes remaining to read (повтор через 1s)"},
        {"60 MiB of empty objects",
         [](httplib::Response& res) {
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
        ASSERT_TRUE(clock.awaitSleepers(1));
        bool once = false;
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
        clock.advance(1s);
        ASSERT_TRUE(awaitPolls(++polls));
    }
    const std::string id = demo.queueJob(printerID(), "tspl", "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n");
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(2s);
    EXPECT_EQ(jobOnceReported(id).state, "printed");
    core::setCallTimeout(10s);
}

// A printer of the test's own on 127.0.0.1: serve gets each connection.
class OddPrinter {
public:
    explicit OddPrinter(std::function<void(int)> serve) {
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
    ~OddPrinter() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    std::string id() const { return "tcp:127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd = -1, m_port = 0;
    std::thread m_thread;
};

TEST_F(BadPeers, PrintersThatMisbehaveGiveTheirErrorAndTheLoopGoesOn) {
    // Resets the connection once it has read a little of the job.
    OddPrinter resetting([](int fd) {
        char buf[1024];
        (void)::recv(fd, buf, sizeof buf, 0);
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd);
    });
    // Answers the status query with 64 KiB of bytes (0x04, out of paper).
    OddPrinter chatty([](int fd) {
        std::string job;
        char buf[4096];
        for (ssize_t n; !job.ends_with("\x1b!?") && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            job.append(buf, n);
        const std::string garbage(64 << 10, '\x04');
        (void)::send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
        ::close(fd);
    });
    const std::string label = "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n";
    startPaired();
    ASSERT_TRUE(awaitPolls(1));
    const std::string reset = demo.queueJob(resetting.id(), "tspl", label + std::string(16 << 20, ' '));
    clock.advance(2s);
    const auto failed = jobOnceReported(reset);
    EXPECT_EQ(failed.state, "failed");
    EXPECT_TRUE(failed.error.starts_with("ошибка отправки на принтер 127.0.0.1:")) << failed.error;
    const std::string status = demo.queueJob(chatty.id(), "tspl", label);
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(2s);
    const auto printed = jobOnceReported(status);
    EXPECT_EQ(printed.state, "printed");
    EXPECT_EQ(printed.printerStatus, "out of paper");
    const std::string next = demo.queueJob(printerID(), "tspl", label);
    ASSERT_TRUE(clock.awaitSleepers(1));
    clock.advance(2s);
    EXPECT_EQ(jobOnceReported(next).state, "printed");
}

}  // namespace
}  // namespace app
