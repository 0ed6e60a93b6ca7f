// The "drop" part of the window state document: the drop panel's printer
// choices, shown settings and status line.
#pragma once

#include "app/app.h"
#include "base/json.h"

namespace drop {

// Built inside push while the app lock is held; takes no lock itself.
base::Json dropUI(const app::App& a);

}  // namespace drop
