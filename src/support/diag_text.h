// The texts of the print diagnostics report: the log's end, the masking of
// the home folder and of secrets, and the one-line summary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace support {

inline constexpr size_t kLogTailBytes = 64 << 10;

// Every occurrence of home as "~" (also in its JSON-escaped form); a home
// shorter than 4 characters is left alone.
std::string scrubHome(std::string_view text, std::string_view home);
// The last bytes of the log from a line start, read from its end only
// (logs grow for years); invalid UTF-8 as "?", the home masked.
std::string logTail(const std::string& logPath, std::string_view home, size_t limit = kLogTailBytes);
// Each run of invalid UTF-8 bytes as one "?".
std::string validUTF8(std::string_view text);

// The URL without a user:password@ part.
std::string withoutUserInfo(std::string_view url);

// What must never leave the computer, and what goes in its place.
struct Secret {
    std::string text, shown;
};
// Replaces every secret in every string (keys included) of the document.
void maskSecrets(base::OrderedJson& doc, const std::vector<Secret>& secrets);
std::string maskSecrets(std::string text, const std::vector<Secret>& secrets);

// At most 280 characters; a longer one ends in "…".
std::string cutSummary(std::string_view text);

}  // namespace support
