// Reading the agent's own files in the data folder. Anyone who can write
// there can put a FIFO, a device, a link or a huge file in a file's place;
// such a file is logged and read as missing, like one that is not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace core {

std::optional<std::string> readOwnFile(const std::string& path, size_t limit = SIZE_MAX - 1);
// The last limit bytes, from a whole line on (for the trimmed journal and history).
std::optional<std::string> readOwnFileTail(const std::string& path, size_t limit);

}  // namespace core
