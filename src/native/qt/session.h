// The running desktop session: the one controller, the off-screen flag and
// the second-instance listener, set up before the event loop runs.
#pragma once

#include <QStringList>

#include "native/qt/controller.h"

namespace ztqt {

void openSession(ControllerOptions options);
void closeSession();
// Main thread only; null while no session runs.
ZTController* controller();
// Any thread.
bool offscreenMode();
// Files opened with the application at its start, handed over once launching
// has finished.
void setPendingFiles(const QStringList& paths);
QStringList takePendingFiles();

}  // namespace ztqt
