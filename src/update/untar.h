// Unpacking of a release archive, which must hold one Tolvane.app and
// nothing that reaches outside it.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace update {

// Go's path.Clean: lexical, no file system access.
std::string cleanPath(std::string_view path);

// dest must be a resolved path: the link check walks the whole target from
// "/" and refuses any link on the way.
base::Error untar(const std::string& archivePath, const std::string& dest);

}  // namespace update
