// The resumable download with its stall watchdog, and the streamed digest.
// Used by updates and backup copies alike.
#pragma once

#include <cstdint>
#include <string>

#include "base/clock.h"
#include "base/error.h"

namespace download {

inline constexpr base::Duration kStallLimit = std::chrono::seconds(60);
// A quarter of the limit plus 1 ms, so four quiet ticks exceed the limit.
inline constexpr base::Duration kStallTick = kStallLimit / 4 + std::chrono::milliseconds(1);

// Continues the file at path from its length up to size bytes. Failures keep
// the partial file except a 416 answer and an over-long body, which delete it.
// A link or any other file that is not regular in path's place is refused.
base::Error fetchResume(const std::string& url, const std::string& path, int64_t size);

// 64 lower-case hex digits of the regular file at path (a link is refused).
base::Result<std::string> fileSHA256(const std::string& path);

}  // namespace download
