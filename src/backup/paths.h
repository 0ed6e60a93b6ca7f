// Where the copies go and which names may become file names there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/config.h"

namespace backup {

// Not empty, no folder parts, not hidden, none of / \ : * ? " < > | nor a
// control character, and not ending in ".part" (our partial download's).
bool safeName(std::string_view name);
// A safe name followed by ".part".
bool safePartName(std::string_view name);
// $HOME (else the passwd entry, else ".") joined with "Vaultmere Norvessa".
std::string defaultBackupDir();
// The configured folder, or the default when none is.
std::string backupFolder(const core::Config& cfg);
// The length of the regular file (a link is not followed), -1 when there is
// none or it cannot be examined.
int64_t fileSize(const std::string& path);

}  // namespace backup
