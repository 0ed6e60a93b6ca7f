// Unpacking of a release archive, which must hold one Tolvane.app and
// nothing that reaches outside it.
#pragma once

#include <string>

#include "base/error.h"

namespace update {

// dest must be a resolved path: the link check walks the whole target from
// "/" and refuses any link on the way. The archive layer does the work
// (native/bridge.h), loaded on the first call.
base::Error untar(const std::string& archivePath, const std::string& dest);

}  // namespace update
