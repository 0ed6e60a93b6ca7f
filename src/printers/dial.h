// Connecting to one of the addresses a printer's name resolved to. A name
// often has an IPv6 address that hangs (".local" names) beside an IPv4 one
// that answers, so the attempts race: each starts a short stagger after the
// one before (at once when that one has failed), the first to connect wins,
// and all of them end at one limit.
#pragma once

#include <sys/socket.h>

#include <vector>

#include "base/clock.h"

namespace printers {

struct DialAddress {
    sockaddr_storage addr{};
    socklen_t len = 0;
};

inline constexpr auto kDialStagger = std::chrono::milliseconds(250);

struct DialResult {
    int fd = -1;  // the connected socket, the caller's to close; -1 on failure
    int err = 0;  // on failure: ETIMEDOUT at the limit, else the last attempt's errno
};

DialResult dialFirst(const std::vector<DialAddress>& addresses, base::Duration limit);

}  // namespace printers
