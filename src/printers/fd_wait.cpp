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
        auto left = deadline - base::monoNow();
        if (left <= base::Duration::zero()) return false;
        auto slice = std::min<base::Duration>(left, kSlice);
        int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
        int n = ::poll(fds, count, ms);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;
    }
}

bool waitFd(int fd, short events, base::MonoTime deadline) {
    pollfd p{fd, events, 0};
    return waitFds(&p, 1, deadline);
}

}  // namespace printers
