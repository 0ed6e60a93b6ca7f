// A network printer's address as the seller types it: a host name or an
// address, optionally ":" and a port; an IPv6 address in brackets.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace network {

// The entry the configuration's network list keeps (blanks around it
// removed; a bare IPv6 address in brackets with port 9100), or the Russian
// reason it is refused: blank, a scheme, a control character, a blank
// inside, a port outside 1-65535, an IPv6 address without brackets where a
// port seems to follow.
base::Result<std::string> parseAddress(std::string_view text);

// Two entries name one printer when they agree with port 9100 filled in,
// host name letter case ignored.
bool samePrinter(std::string_view a, std::string_view b);

}  // namespace network
