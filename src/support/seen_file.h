// The small position files of the chat and the notices ("chat.json",
// "notices.json"): {"Last": n}.
#pragma once

#include <cstdint>
#include <string>

namespace support {

// 0 when the file is missing, unreadable or broken.
int64_t loadLast(const std::string& path);
// Errors are ignored: the position in memory goes on regardless.
void saveLast(const std::string& path, int64_t last);

}  // namespace support
