#include "printers/dial.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "printers/fd_wait.h"

namespace printers {
namespace {

struct Attempts {
    std::vector<pollfd> fds;
    ~Attempts() {
        for (const pollfd& p : fds) ::close(p.fd);
    }
    // Hands the socket over to the caller; the rest are closed with this object.
    int take(size_t i) {
        const int fd = fds[i].fd;
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
        return fd;
    }
    void drop(size_t i) { ::close(take(i)); }
};

// Starts a non-blocking connect: 0 connected at once, EINPROGRESS pending
// (fd set), else the errno.
int startConnect(const DialAddress& a, int& fd) {
    fd = ::socket(a.addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0) return 0;
    const int err = errno;
    if (err != EINPROGRESS) {
        ::close(fd);
        fd = -1;
    }
    return err;
}

int socketError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

// Waits until `until` for an attempt to finish; returns the first connected
// socket, or -1 after dropping the ones that failed.
int takeConnected(Attempts& pending, base::MonoTime until, int& lastErr) {
    for (pollfd& p : pending.fds) p.revents = 0;
    if (!waitFds(pending.fds.data(), pending.fds.size(), until)) return -1;
    for (size_t i = pending.fds.size(); i-- > 0;) {
        if (pending.fds[i].revents == 0) continue;
        const int err = socketError(pending.fds[i].fd);
        if (err == 0) return pending.take(i);
        lastErr = err;
        pending.drop(i);
    }
    return -1;
}

}  // namespace

DialResult dialFirst(const std::vector<DialAddress>& addresses, base::Duration limit) {
    const base::MonoTime deadline = base::monoNow() + limit;
    Attempts pending;
    size_t next = 0;
    base::MonoTime nextStart = base::monoNow();
    int lastErr = ETIMEDOUT;
    while (base::monoNow() < deadline) {
        if (next < addresses.size() && (pending.fds.empty() || base::monoNow() >= nextStart)) {
            int fd = -1;
            const int err = startConnect(addresses[next++], fd);
            if (err == 0) return {fd, 0};
            if (err != EINPROGRESS) {
                lastErr = err;
                continue;
            }
            pending.fds.push_back({fd, POLLOUT, 0});
            nextStart = base::monoNow() + kDialStagger;
            continue;
        }
        if (pending.fds.empty()) return {-1, lastErr};
        const base::MonoTime until = next < addresses.size() ? std::min(nextStart, deadline) : deadline;
        if (int fd = takeConnected(pending, until, lastErr); fd >= 0) return {fd, 0};
    }
    // An attempt that connected by the deadline counts, however late we look.
    if (!pending.fds.empty())
        if (int fd = takeConnected(pending, deadline, lastErr); fd >= 0) return {fd, 0};
    return {-1, ETIMEDOUT};
}

}  // namespace printers
