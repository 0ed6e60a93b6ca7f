// The application menu entry and "Open with": a desktop entry in
// $XDG_DATA_HOME/applications pointing at the running program, with its icon.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "install/location.h"

namespace install {

extern const std::string_view kIconSvg;

// From an installed bundle: writes the entry when it is missing or names
// another program, and the icon when missing; then refreshes the folder's
// MIME cache where update-desktop-database is at hand.
void ensureMenuEntry();
void ensureMenuEntry(const Bundle& self, const std::string& exe);
// Removes the entry and the icon (the links themselves when they are links).
void removeMenuEntry();
std::string menuIcon();

}  // namespace install
