// Which icons the agent shows: 0 tray and taskbar, 1 tray only, 2 taskbar
// only. Stored in "appearance.json" for the next start.
#pragma once

#include "base/error.h"

namespace app {

// The stored mode; anything unreadable or unknown is 0.
int loadShow();
base::Error saveShow(int index);

}  // namespace app
