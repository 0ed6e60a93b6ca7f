// Files and folders, with errors worded as the agent logs them
// ("open /path: permission denied").
#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>

#include "base/error.h"

namespace base {

// "<op> <path>: <reason>" for the current errno (or the one given).
Error sysError(std::string_view op, std::string_view path, int err = -1);

Result<std::string> readFile(const std::string& path);
bool pathExists(const std::string& path);
bool isRegularFile(const std::string& path);
// Creates the folder and its parents with the given permission bits.
Error mkdirAll(const std::string& path, mode_t mode = 0700);
std::string joinPath(std::string_view dir, std::string_view name);
std::string dirName(std::string_view path);
std::string baseName(std::string_view path);

// Writes through a ".tmp" sibling (created with `mode`, or truncated and set
// to it), flushes it to disk and renames it over path. The old file stays
// intact until the rename; a failed write leaves only the ".tmp" file.
Error writeFileAtomic(const std::string& path, std::string_view bytes, mode_t mode = 0600);
// Reads the whole source and writes it with writeFileAtomic and 0600.
Error copyFile(const std::string& from, const std::string& to);

}  // namespace base
