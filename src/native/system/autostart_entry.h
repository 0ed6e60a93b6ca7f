// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/tolvane.desktop.
#pragma once

#include <string>

#include "base/error.h"

namespace native::system {

// 0 no entry; 1 enabled; 2 switched off by the user (Hidden=true or
// X-GNOME-Autostart-enabled=false); 3 the entry cannot be read, or its
// TryExec or the program its Exec starts (through env too) is no
// executable file.
int entryStatus(const std::string& entry);

struct Outcome {
    int status = 0;  // -1 with error
    base::Error error;
};

// Points the entry at the running program; the user's other keys, comments
// and groups, their switch included, stay as they are.
Outcome registerEntry();
// Removes the entry (the link itself when it is one); none there is fine.
Outcome unregisterEntry();
// Removes the entry only when it starts the program at self or one that is
// gone: another copy's entry stays.
Outcome unregisterEntryOf(const std::string& self);

}  // namespace native::system
