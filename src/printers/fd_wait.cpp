#include "printers/fd_wait.h"

#include <algorithm>
#include <cerrno>

namespace printers {
namespace {

// The clock may be a fake one that moves only when a test says so; polling
// in short slices lets the deadline follow it.
constexpr auto kSlice = std::chrono::milliseconds(50);

}  // namespace

bool waitFds(pollfd* fds, size_t count, base::MonoTime deadline) {
    while (true) {
        // A descriptor that is ready when the deadline passes has not timed
        // out, so the last look at it comes after the deadline.
        auto left = std::max(deadline - base::monoNow(), base::Duration::zero());
        auto slice = std::min<base::Duration>(left, kSlice);
        int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
        int n = ::poll(fds, count, ms);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;
        if (left == base::Duration::zero()) return false;
    }
}

bool waitFd(int fd, short events, base::MonoTime deadline) {
    pollfd p{fd, events, 0};
    return waitFds(&p, 1, deadline);
}

}  // namespace printers
