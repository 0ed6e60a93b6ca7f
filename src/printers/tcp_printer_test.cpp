/*
 * Prints to small servers on loopback and compares the bytes they got, the status and the error
 * text. LoopbackPrinter collects a whole job and may answer the status query; SlowPrinter controls
 * how fast bytes are taken. Both serve one connection on a thread of their own and report through
 * promises. Where a time limit matters, printTCP runs on another thread while the test moves a
 * FakeClock, so limits of seconds pass in much less real time.
 */
#include "printers/tcp_printer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "printers/print.h"
#include "printers/split_pieces.h"

namespace printers {
namespace {

using namespace std::chrono_literals;

// The three query bytes; the hex escape ends at '!', which is no hex digit.
constexpr std::string_view kQuery = "\x1b!?";

// A one-connection printer on loopback: takes the job, and when the job
// ends with the status query, answers it with `answer`, or closes at once
// (`closeAtQuery`), or stays silent until the client goes.
class LoopbackPrinter {
public:
    // Binds to port 0, so the kernel picks a free port, and getsockname reads it back. A client
    // may connect as soon as listen has returned, even before the thread reaches accept. Where the
    // family is not available, ok() is false and no thread starts.
    explicit LoopbackPrinter(std::optional<uint8_t> answer, bool closeAtQuery = false, int family = AF_INET)
        : m_answer(answer), m_closeAtQuery(closeAtQuery) {
        m_listen = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage addr{};
        socklen_t len;
        if (family == AF_INET6) {
            auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
            a6->sin6_family = AF_INET6;
            a6->sin6_addr = in6addr_loopback;
            len = sizeof *a6;
        } else {
            auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
            a4->sin_family = AF_INET;
            a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            len = sizeof *a4;
        }
        m_ok = ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(m_listen, 1) == 0;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
        if (m_ok) m_thread = std::thread([this] { serve(); });
    }
    // The shutdown wakes an accept that no client ever came for. The descriptor is closed only
    // after the join, so the thread cannot be left using a number that was given out again.
    ~LoopbackPrinter() {
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_listen);
    }
    bool ok() const { return m_ok; }
    int port() const { return m_port; }
    // Everything the client sent, once it closed the connection.
    std::string received() { return m_received.get_future().get(); }
    // Resolves when the status query has arrived.
    std::shared_future<void> queried() { return m_queried; }

private:
    // Serves until the client closes, or until the query when closeAtQuery is set. Both promises
    // are fulfilled on every way out, so a waiting test does not hang here.
    void serve() {
        int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        std::string got;
        bool answered = false;
        char buf[65536];
        while (c >= 0) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
            // The query may arrive split over several reads, so the end of everything received so
            // far is tested, not just the last read. After the first match, bytes are only
            // collected.
            if (answered || !std::string_view(got).ends_with(kQuery)) continue;
            answered = true;
            m_queriedPromise.set_value();
            if (m_closeAtQuery) break;
            if (m_answer) ::send(c, &*m_answer, 1, MSG_NOSIGNAL);
        }
        // No query came, as with ZPL or a failed accept; whoever waits on queried() is released
        // all the same.
        if (!answered) m_queriedPromise.set_value();
        if (c >= 0) ::close(c);
        m_received.set_value(got);
    }

    std::optional<uint8_t> m_answer;
    bool m_closeAtQuery;
    int m_listen = -1, m_port = 0;
    bool m_ok = false;
    // A promise hands out its future once, so received() can be called once per printer.
    std::promise<std::string> m_received;
    std::promise<void> m_queriedPromise;
    // Declared after its promise because its initializer uses it. Being shared, it can be handed
    // out by queried() repeatedly.
    std::shared_future<void> m_queried = m_queriedPromise.get_future().share();
    std::thread m_thread;
};

TEST(TsplStatus, Bits) {
    struct Case {
        uint8_t byte;
        const char* text;
    };
    // 0x44 is binary 0100 0100, bits 2 and 6, hence "out of paper, cover open"; 0xFF pins the
    // order of all eight texts.
    const Case cases[] = {
        {0x00, "ready"},
        {0x01, "head open"},
        {0x05, "head open, out of paper"},
        {0x44, "out of paper, cover open"},
        {0xFF, "head open, paper jam, out of paper, out of ribbon, pause, printing, cover open, other error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(tsplStatus(c.byte), c.text);
    }
}

TEST(PrintTCP, StatusAnswers) {
    struct Case {
        const char* name;
        std::optional<uint8_t> answer;
        bool closeAtQuery;
        const char* status;
    };
    // The last two cases lose the status in different ways, by silence and by a closed connection,
    // and both must still count as printed.
    const Case cases[] = {
        {"ready", 0x00, false, "ready"},
        {"head open and out of paper", 0x05, false, "head open, out of paper"},
        {"out of paper and cover open", 0x44, false, "out of paper, cover open"},
        {"no answer", std::nullopt, false, ""},
        {"closed at the query", std::nullopt, true, ""},
    };
    const std::string job = "SIZE 58 mm,40 mm\r\nCLS\r\nBITMAP 0,0,1,1,0,\xff\r\nPRINT 1\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPrinter printer(c.answer, c.closeAtQuery);
        ASSERT_TRUE(printer.ok());
        base::FakeClock clock;
        const std::string address = "127.0.0.1:" + std::to_string(printer.port());
        auto run = std::async(std::launch::async, [&] { return printTCP(address, "tspl", job); });
        // The clock stands still until the query has arrived, so its steps can only use up the
        // status wait and not the limits on connecting or writing.
        printer.queried().wait();
        // A silent printer is given up after a second of the process clock.
        while (run.wait_for(20ms) != std::future_status::ready) clock.advance(1s);
        PrintResult r = run.get();
        EXPECT_FALSE(r.error) << r.error.text();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(printer.received(), job + std::string(kQuery));
    }
}

TEST(PrintTCP, ZplNeverAsksForStatus) {
    // This printer would answer "ready" if asked, so an empty status shows that no query went out.
    LoopbackPrinter printer(0x00);
    const std::string job = "^XA^FO20,20^GB100,100,100^FS^XZ";
    PrintResult r = printTCP("127.0.0.1:" + std::to_string(printer.port()), "zpl", job);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.status, "");
    EXPECT_EQ(printer.received(), job);
}

TEST(PrintTCP, AddressForms) {
    struct Case {
        const char* address;
        const char* target;
    };
    // The last address has colons but no brackets and must not gain a port; the Failures test
    // shows it refused on printing.
    const Case cases[] = {
        {"10.0.0.5", "10.0.0.5:9100"},
        {"printer.local", "printer.local:9100"},
        {"10.0.0.5:6101", "10.0.0.5:6101"},
        {"[fe80::1]:9100", "[fe80::1]:9100"},
        {"fe80::1", "fe80::1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(withDefaultPort(c.address), c.target);
    }
}

TEST(PrintTCP, Ipv6InBracketsThroughTheDispatcher) {
    LoopbackPrinter printer(0x00, false, AF_INET6);
    // A machine without IPv6 cannot bind ::1, which says nothing about the printer code.
    if (!printer.ok()) GTEST_SKIP() << "no IPv6 loopback here";
    PrintResult r =
        Print(core::Config{}, "tcp:[::1]:" + std::to_string(printer.port()), "tspl", "PRINT 1\r\n");
    EXPECT_FALSE(r.error) << r.error.text();
    EXPECT_EQ(r.status, "ready");
}

TEST(PrintTCP, Failures) {
    int port;
    {
        // Borrows a port that was free a moment ago; once this printer is destroyed nothing
        // listens there, and a connect is refused.
        LoopbackPrinter closed(std::nullopt);
        port = closed.port();
        // Connect once so the listener's thread ends; the port is then free.
        (void)printTCP("127.0.0.1:" + std::to_string(port), "zpl", "");
    }
    struct Case {
        std::string address, error;
    };
    // Only the first case reaches the network. The other two fail while the address is being
    // split, so their texts name the form expected.
    const Case cases[] = {
        {"127.0.0.1:" + std::to_string(port),
         "нет связи с принтером 127.0.0.1:" + std::to_string(port) + ": соединение отклонено"},
        {"fe80::1", "адрес принтера \"fe80::1\": адрес IPv6 пишется в квадратных скобках"},
        {"[::1", "адрес принтера \"[::1\": нужен вид [адрес]:порт"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(printTCP(c.address, "tspl", "PRINT 1\r\n").error.text(), c.error);
    }
}

// A printer on loopback that reads the first `before` bytes at once, then
// `perTick` bytes every 5 ms (none: it stops reading), until the client goes.
class SlowPrinter {
public:
    SlowPrinter(size_t before, size_t perTick) : m_before(before), m_perTick(perTick) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(m_listen, 1);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // m_done is set before the wakeup, so the serving loop sees it at its next check. The client
    // should be gone by then, since a recv in progress is not interrupted by shutting down the
    // listening socket.
    ~SlowPrinter() {
        m_done = true;
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The bytes read, once the client has gone.
    size_t received() {
        m_gone.get_future().wait();
        return m_received;
    }

private:
    void serve() {
        int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        std::vector<char> buf(1 << 16);
        // The first round takes m_before bytes in one call, later ones m_perTick; with m_before 0
        // the slow pace starts at once. With m_perTick 0, take reads nothing and returns true, so
        // only m_done ends the loop, and received() must not be waited for on such a printer.
        while (c >= 0 && !m_done && take(c, buf, m_received < m_before ? m_before : m_perTick))
            std::this_thread::sleep_for(5ms);
        if (c >= 0) ::close(c);
        m_gone.set_value();
    }
    // Reads n bytes; false when the client has gone.
    bool take(int c, std::vector<char>& buf, size_t n) {
        for (size_t got = 0; got < n;) {
            // The min keeps a read within this round's share, which sets the pace. Bytes read
            // before the client goes are still counted.
            ssize_t r = ::recv(c, buf.data(), std::min(buf.size(), n - got), 0);
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
            m_received += static_cast<size_t>(r);
        }
        return true;
    }

    size_t m_before, m_perTick;
    int m_listen = -1, m_port = 0;
    // Written by the serving thread while others may read it, so it is atomic, as is m_done.
    std::atomic<size_t> m_received{0};
    std::atomic<bool> m_done{false};
    std::promise<void> m_gone;
    std::thread m_thread;
};

// Runs the print while the process clock moves 100 ms every 5 ms.
PrintResult printAsClockRuns(const std::string& address, const std::string& job) {
    // The clock runs about 20 times faster than real time: 30 s are 300 steps of 5 ms, roughly a
    // second and a half. The job is sent as ZPL, so no status wait mixes with the write limit.
    base::FakeClock clock;
    auto run = std::async(std::launch::async, [&] { return printTCP(address, "zpl", job); });
    while (run.wait_for(5ms) != std::future_status::ready) clock.advance(100ms);
    return run.get();
}

TEST(PrintTCP, TheWriteLimitIsOnIdleTimeNotTheWholeJob) {
    // More than the sockets' buffers hold.
    const std::string job(24 << 20, 'x');
    // Takes 1 MiB of the 24 and then nothing; once the buffers on both sides are full, no byte
    // moves and the idle limit runs out.
    SlowPrinter stops(1 << 20, 0);
    PrintResult stopped = printAsClockRuns(stops.address(), job);
    EXPECT_EQ(stopped.error.text(), "принтер " + stops.address() + " не принял данные за 30 секунд");

    // Far more than 30 s of the clock at this pace, never 30 s without a byte.
    // About 320 KB a second of the clock: a minute for the job.
    const std::string longJob(20 << 20, 'x');
    // 20 MiB at 32 KiB a round are 640 rounds, about 64 s of the clock at 100 ms each. That is
    // over twice the limit, yet bytes move in every round.
    SlowPrinter slow(0, 32 << 10);
    PrintResult finished = printAsClockRuns(slow.address(), longJob);
    EXPECT_FALSE(finished.error) << finished.error.text();
    EXPECT_EQ(slow.received(), longJob.size());
}

TEST(PrintTCP, LabelsWrittenAsTheyComeArriveAsTheWholeJob) {
    LoopbackPrinter printer(0x00);
    std::string job;
    // Each label is filled with its own number, so lost or swapped pieces change the job. Label 0
    // holds 3000 zero bytes, which a length taken from a C string would cut off. Label 27 is full
    // of the query's first byte, but "!?" does not follow it, so it cannot pass for a query.
    for (int label = 0; label < 40; ++label)
        job += "CLS\r\nBITMAP 0,0,1,1,0," + std::string(3000, char(label)) + "\r\nPRINT 1\r\n";
    PrintResult r =
        printTCP("127.0.0.1:" + std::to_string(printer.port()), "tspl", fixtures::splitPieces(job, 3017));
    EXPECT_FALSE(r.error) << r.error.text();
    EXPECT_EQ(r.status, "ready");
    EXPECT_EQ(printer.received(), job + std::string(kQuery));
}

}  // namespace
}  // namespace printers
