// Times in files and logs, and durations written as the agent logs them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"

namespace base {

// Local time with seconds and the numeric zone offset, 2025-03-07T14:05:09+03:00,
// or "Z" where the offset is zero (as Go's RFC 3339 layout writes it).
std::string rfc3339Local(TimePoint t);
// Accepts any RFC 3339 time with seconds (fractions, "Z" or an offset).
Result<TimePoint> parseRfc3339(std::string_view text);
int64_t unixSeconds(TimePoint t);
// 1s, 32s, 1m4s, 1h0m0s, 1.5s, 250ms, 0s.
std::string formatDuration(Duration d);

}  // namespace base
