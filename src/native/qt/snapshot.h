// One snapshot of the interface for automated runs: the window as PNG, the
// taskbar and tray icons as PNG, and a text report of menus and icons.
#pragma once

#include <string>

#include <QString>

namespace ztqt {

class ZTController;

QString snapshotReport(ZTController& controller);
// Files that cannot be written are skipped.
void writeSnapshot(ZTController& controller, const std::string& picturePath, const std::string& reportPath);

}  // namespace ztqt
