// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/tolvane.desktop.
#pragma once

#include <string>

#include "base/error.h"

namespace native::system {

// 0 no entry; 1 enabled; 2 switched off by the user (Hidden=true or
// X-GNOME-Autostart-enabled=false); 3 the entry cannot be read or its
// TryExec names no executable file.
int entryStatus(const std::string& entry);

struct Outcome {
    int status = 0;  // -1 with error
    base::Error error;
};

// Writes the entry for the running program, keeping the user's switch.
Outcome registerEntry();
// Removes the entry (the link itself when it is one); none there is fine.
Outcome unregisterEntry();

}  // namespace native::system
