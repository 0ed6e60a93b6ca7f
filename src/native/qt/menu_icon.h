// The program's pictures: drawn here, so the tray and the window have an icon
// even where no icon theme is installed.
#pragma once

#include <QIcon>

namespace ztqt {

// A label printer with a label coming out, at any size.
QIcon appIcon();
// The tray icon: the installed "tolvane" theme icon, else the drawn one.
QIcon menuIcon();

}  // namespace ztqt
