// Racing the addresses of one printer name, on loopback listeners: one that
// answers, one that never completes a connection, a closed port.
#include "printers/dial.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <memory>

#include "printers/tcp_printer.h"
#include "testkit/ports.h"

namespace printers {
namespace {

using namespace std::chrono_literals;

DialAddress loopback(int port) {
    DialAddress d;
    auto* in = reinterpret_cast<sockaddr_in*>(&d.addr);
    in->sin_family = AF_INET;
    in->sin_port = htons(static_cast<uint16_t>(port));
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    d.len = sizeof(sockaddr_in);
    return d;
}

int portOf(int fd, bool peer) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if ((peer ? ::getpeername : ::getsockname)(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
    return ntohs(a.sin_port);
}

// A listener that takes connections (backlog room), or one whose backlog of
// none is already used up, so a further connect stays in progress.
class Listener {
public:
    explicit Listener(bool hangs) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        DialAddress any = loopback(0);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&any.addr), any.len);
        ::listen(m_fd, hangs ? 0 : 16);
        m_port = portOf(m_fd, false);
        if (hangs) {
            m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            DialAddress self = loopback(m_port);
            ::connect(m_filler, reinterpret_cast<sockaddr*>(&self.addr), self.len);
        }
    }
    ~Listener() {
        if (m_filler >= 0) ::close(m_filler);
        ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1, m_filler = -1, m_port = 0;
};

TEST(DialFirst, EachAddressGetsItsTurnWithinTheLimit) {
    struct Case {
        const char* name;
        std::vector<char> addresses;  // 'g' answers, 'h' hangs, 'c' closed
        int winner;                   // index of the address connected, -1 for none
        int err;
        base::Duration atLeast, atMost;  // of the process clock
    };
    const Case cases[] = {
        {"one that answers", {'g'}, 0, 0, 0s, 200ms},
        {"a hanging first address", {'h', 'g'}, 1, 0, kDialStagger, 1s},
        {"two hanging before the one that answers", {'h', 'h', 'g'}, 2, 0, 2 * kDialStagger, 1s},
        // Below the stagger: a failed attempt hands over at once.
        {"a refused first address", {'c', 'g'}, 1, 0, 0s, 200ms},
        {"all refused", {'c', 'c'}, -1, ECONNREFUSED, 0s, 200ms},
        {"all hanging", {'h', 'h'}, -1, ETIMEDOUT, 5s, 6s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Listener>> listeners;
        std::vector<DialAddress> addresses;
        std::vector<int> ports;
        for (char kind : c.addresses) {
            int port = 0;
            if (kind == 'c') {
                port = testkit::closedPort();
            } else {
                listeners.push_back(std::make_unique<Listener>(kind == 'h'));
                port = listeners.back()->port();
            }
            ports.push_back(port);
            addresses.push_back(loopback(port));
        }
        base::FakeClock clock;
        const base::MonoTime start = base::monoNow();
        auto run = std::async(std::launch::async, [&] { return dialFirst(addresses, 5s); });
        while (run.wait_for(20ms) != std::future_status::ready) clock.advance(50ms);
        const DialResult r = run.get();
        const base::Duration took = base::monoNow() - start;
        EXPECT_GE(took, c.atLeast);
        EXPECT_LE(took, c.atMost);
        if (c.winner < 0) {
            EXPECT_EQ(r.fd, -1);
            EXPECT_EQ(r.err, c.err) << std::strerror(r.err);
            continue;
        }
        ASSERT_GE(r.fd, 0) << std::strerror(r.err);
        EXPECT_EQ(portOf(r.fd, true), ports[static_cast<size_t>(c.winner)]);
        ::close(r.fd);
    }
}

TEST(QueryStatus, TheQueryWritesOnlyInWhatIsLeftOfTheWriteLimit) {
    // A peer that reads nothing, and a send buffer already full.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    const std::string chunk(65536, 'x');
    while (::send(pair[0], chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
    }
    base::FakeClock clock;
    const base::MonoTime start = base::monoNow();
    auto run = std::async(std::launch::async, [&] { return queryStatus(pair[0], "tspl", start + 2s); });
    while (run.wait_for(20ms) != std::future_status::ready) clock.advance(100ms);
    EXPECT_EQ(run.get(), "");
    const base::Duration took = base::monoNow() - start;
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 3s) << "not a fresh 30 s";
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
}  // namespace printers
