/*
 * Sends a job to a printer over TCP and, for TSPL, reads back one status byte. printTCP completes
 * the address, dial resolves and connects it, sendPieces passes each piece to sendAll as it is
 * made, and only then do the accepted callback and the status query follow. probeTCP takes the
 * same way in but sends the query without a job. A failed connect or send becomes an error, while
 * a missing status is just empty. Socket owns the connection, so it is closed on every return.
 */
#include "printers/tcp_printer.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/format.h"
#include "printers/dial.h"
#include "printers/fd_wait.h"

namespace printers {
namespace {

using std::chrono::seconds;

constexpr auto kConnectLimit = seconds(5);
// How long the printer may take no byte at all; a slow printer that keeps
// taking bytes finishes a long job.
constexpr auto kWriteIdleLimit = seconds(30);
constexpr auto kStatusLimit = seconds(1);

struct HostPort {
    std::string host, port;
};

// Words for the usual network failures; other errnos get the system's own text.
std::string reasonText(int err) {
    switch (err) {
        case ECONNREFUSED:
            return "соединение отклонено";
        case ETIMEDOUT:
            return "время ожидания истекло";
        case EHOSTUNREACH:
            return "узел недоступен";
        case ENETUNREACH:
            return "сеть недоступна";
        case ECONNRESET:
            return "принтер разорвал соединение";
        case EPIPE:
            return "принтер закрыл соединение";
        default:
            return std::strerror(err);
    }
}

// "[::1]:9100" has its bracket at 4, so the host is the 3 characters from 1, "::1", and the port
// starts at 6, "9100". The port's text is not checked here; getaddrinfo judges it.
base::Result<HostPort> splitHostPort(const std::string& address) {
    if (address.starts_with('[')) {
        size_t close = address.find(']');
        // The length test must come before address[close + 1] is read; it also catches "[::1]",
        // which has no port.
        if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':')
            return base::fail(base::errorf("адрес принтера %q: нужен вид [адрес]:порт", address));
        return HostPort{address.substr(1, close - 1), address.substr(close + 2)};
    }
    // Differing first and last colons mean several of them, a bare IPv6 address whose port cannot
    // be told apart. The address must hold a colon, since otherwise host and port would both be
    // the whole text; withDefaultPort sees to that for both callers of dial.
    size_t colon = address.rfind(':');
    if (address.find(':') != colon)
        return base::fail(
            base::errorf("адрес принтера %q: адрес IPv6 пишется в квадратных скобках", address));
    return HostPort{address.substr(0, colon), address.substr(colon + 1)};
}

// Sole owner of a descriptor, with -1 for none. It can be moved but not copied, so a descriptor is
// closed once.
class Socket {
public:
    explicit Socket(int fd = -1) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(Socket&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    // Swapping leaves the old descriptor to the source, whose destructor closes it.
    Socket& operator=(Socket&& o) noexcept {
        std::swap(m_fd, o.m_fd);
        return *this;
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// lastErr, when given, gets the errno of a failed connect (0 for other failures).
base::Result<Socket> dial(const std::string& address, int* lastErr = nullptr) {
    // A malformed address or a failed lookup returns before lastErr is touched, so the caller's
    // starting 0 stands for them.
    auto hp = splitHostPort(address);
    if (!hp) return base::fail(hp.error());
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo would list each address several times, once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // For an empty host, as in ":9100", the null name makes getaddrinfo give the loopback address.
    const char* host = hp->host.empty() ? nullptr : hp->host.c_str();
    if (int rc = ::getaddrinfo(host, hp->port.c_str(), &hints, &list); rc != 0)
        return base::fail(base::errorf("принтер %s не найден в сети: %s", address, ::gai_strerror(rc)));
    std::vector<DialAddress> addresses;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        DialAddress d;
        // Copied because the list is freed before dialing; the min keeps the copy inside d.addr.
        std::memcpy(&d.addr, ai->ai_addr, std::min<size_t>(ai->ai_addrlen, sizeof d.addr));
        d.len = ai->ai_addrlen;
        addresses.push_back(d);
    }
    ::freeaddrinfo(list);
    const DialResult dialed = dialFirst(addresses, kConnectLimit);
    if (dialed.fd < 0) {
        if (lastErr) *lastErr = dialed.err;
        return base::fail(base::errorf("нет связи с принтером %s: %s", address, reasonText(dialed.err)));
    }
    return Socket(dialed.fd);
}

// 0 when every byte went out, else the errno (ETIMEDOUT once no byte was
// taken for the idle limit).
int sendAll(int fd, std::string_view bytes, base::Duration idleLimit) {
    // The limit holds only on a non-blocking descriptor, since on a blocking one send itself would
    // wait. With 30 s, a printer taking a byte every 20 s goes on, and one taking nothing for 30 s
    // ends the job.
    size_t sent = 0;
    base::MonoTime deadline = base::monoNow() + idleLimit;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            deadline = base::monoNow() + idleLimit;
            continue;
        }
        // An interrupted send is retried without moving the deadline, as no byte was taken.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        if (!waitFd(fd, POLLOUT, deadline)) return ETIMEDOUT;
    }
    return 0;
}

}  // namespace

// Any colon counts as naming a port, so "fe80::1" stays as it is and splitHostPort refuses it
// later.
std::string withDefaultPort(std::string_view address) {
    std::string out(address);
    if (out.find(':') == std::string::npos) out += ":9100";
    return out;
}

// Bit n selects kBits[n], so the table's order is the protocol's. 0x05 has bits 0 and 2 set and
// gives "head open, out of paper".
std::string tsplStatus(uint8_t status) {
    static const char* const kBits[8] = {"head open", "paper jam", "out of paper", "out of ribbon",
                                         "pause",     "printing",  "cover open",   "other error"};
    if (status == 0) return "ready";
    std::string out;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(status & (1u << bit))) continue;
        if (!out.empty()) out += ", ";
        out += kBits[bit];
    }
    return out;
}

std::string queryStatus(int fd, std::string_view language, base::MonoTime writeDeadline) {
    if (language != "tspl") return "";
    // An array without a closing zero byte, so sizeof is exactly the 3 bytes to send.
    static constexpr char kQuery[] = {0x1B, '!', '?'};
    // sendAll takes a duration, so the deadline is turned into the time left. Once it has passed
    // this is zero, and sendAll still tries one send before giving up.
    const auto left = std::max(writeDeadline - base::monoNow(), base::Duration::zero());
    if (sendAll(fd, std::string_view(kQuery, sizeof kQuery), left) != 0) return "";
    // The printer answers only once it has taken the label, so the wait is
    // short and a silent printer is not a failure: the bytes are already sent.
    auto answer = readStatusByte(fd);
    return answer ? tsplStatus(*answer) : "";
}

std::optional<uint8_t> readStatusByte(int fd) {
    const auto deadline = base::monoNow() + kStatusLimit;
    while (waitFd(fd, POLLIN, deadline)) {
        uint8_t b = 0;
        ssize_t n = ::recv(fd, &b, 1, 0);
        if (n == 1) return b;
        // A closed connection gives 0 and leaves errno unset, so that is tested first.
        // Interruptions and false wakeups wait again under the same deadline.
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) return std::nullopt;
    }
    return std::nullopt;
}

// Pieces already sent stay with the printer when a later one fails to be made or sent, so an error
// can follow a partly printed job.
static base::Error sendPieces(int fd, const std::string& target, const NextPiece& next) {
    std::string piece;
    while (true) {
        auto more = next(piece);
        if (!more) return more.error();
        if (!*more) return {};
        if (int err = sendAll(fd, piece, kWriteIdleLimit); err != 0) {
            if (err == ETIMEDOUT) return base::errorf("принтер %s не принял данные за 30 секунд", target);
            return base::errorf("ошибка отправки на принтер %s: %s", target, reasonText(err));
        }
    }
}

PrintResult printTCP(std::string_view address, std::string_view language, std::string_view bytes) {
    return printTCP(address, language, onePiece(bytes));
}

PrintResult printTCP(std::string_view address, std::string_view language, const NextPiece& next,
                     const Accepted& accepted) {
    const std::string target = withDefaultPort(address);
    auto sock = dial(target);
    if (!sock) return {"", sock.error()};
    if (base::Error err = sendPieces(sock->fd(), target, next)) return {"", err};
    // A printer that never answers the query holds the status wait for a
    // second; the job is printed already, so it is recorded before that.
    if (accepted) accepted();
    return {queryStatus(sock->fd(), language, base::monoNow() + kWriteIdleLimit), {}};
}

TcpProbe probeTCP(std::string_view address, std::string_view language) {
    TcpProbe probe;
    auto sock = dial(withDefaultPort(address), &probe.err);
    if (!sock) {
        probe.error = sock.error();
        return probe;
    }
    probe.connected = true;
    if (language != "tspl") return probe;
    static constexpr char kQuery[] = {0x1B, '!', '?'};
    if (sendAll(sock->fd(), std::string_view(kQuery, sizeof kQuery), kWriteIdleLimit) == 0)
        probe.status = readStatusByte(sock->fd());
    // Tells a silent printer from one that hung up. The peek does not wait: 0 is a closed
    // connection, EAGAIN an open one with nothing to read, and a byte that came late also counts
    // as open.
    if (!probe.status) {
        char b;
        ssize_t n = ::recv(sock->fd(), &b, 1, MSG_PEEK | MSG_DONTWAIT);
        probe.closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    return probe;
}

}  // namespace printers
