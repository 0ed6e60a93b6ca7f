// The freedesktop Trash in the home folder ($XDG_DATA_HOME/Trash).
#pragma once

#include <string>

#include "base/error.h"

namespace native::system {

// Moves the entry itself (a link stays a link) into Trash/files under a
// unique name, with its Trash/info record naming where it lay. Only a
// rename: an entry on another file system is refused, never copied.
base::Error moveToTrash(const std::string& path);

}  // namespace native::system
