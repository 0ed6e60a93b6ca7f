// The service's notices: asked for once a minute after the position reached,
// which survives restarts so a batch is shown once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/config.h"

namespace support {

struct notice {
    int64_t ID = 0;
    std::string App, Title, Text, Link;
    int64_t At = 0;
};

// Raises position (and saves it) when the server's "last" is greater.
base::Result<std::vector<notice>> noticesCheck(const core::Config& cfg, int64_t& position);
// Minutes east of UTC of the local zone now.
int utcOffset();

std::string noticesPath();
int64_t loadNoticeSeen();
void saveNoticeSeen(int64_t position);

// The first notice's text, and how many more came with it.
std::string noticeBody(int count, const notice& first);
// The link a click may open: an http or https one, else "".
std::string noticeLink(const notice& n);

}  // namespace support
