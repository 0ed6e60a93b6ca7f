// Where the copies go and which names may become file names there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/config.h"

namespace backup {

// Not empty, no folder parts, not hidden, none of / \ : * ? " < > |, and not
// ending in ".part" (that suffix is our partial download's).
bool safeName(std::string_view name);
// A safe name followed by ".part".
bool safePartName(std::string_view name);
// $HOME (else the passwd entry, else ".") joined with "Vaultmere Norvessa".
std::string defaultBackupDir();
// The configured folder, or the default when none is.
std::string backupFolder(const core::Config& cfg);
// The length of the file, -1 when it cannot be examined.
int64_t fileSize(const std::string& path);
// Go's filepath.Clean: the shortest lexically equal path, "." for "".
std::string cleanPath(std::string_view path);

}  // namespace backup
