// Waiting on file descriptors against a deadline of the process clock, so
// tests can run the printer and tool time limits on a fake clock.
#pragma once

#include <poll.h>

#include <cstddef>

#include "base/clock.h"

namespace printers {

// Polls until one of the descriptors is ready (revents filled in) or the
// deadline passes. True when ready; false at the deadline. Error and
// hang-up states count as ready, so the next read or write reports them.
bool waitFds(pollfd* fds, size_t count, base::MonoTime deadline);
bool waitFd(int fd, short events, base::MonoTime deadline);

}  // namespace printers
