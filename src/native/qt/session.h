// The running desktop session: the one controller, the off-screen flag and
// the second-instance listener, set up before the event loop runs.
#pragma once

#include <QCoreApplication>
#include <QStringList>

#include "native/qt/controller.h"

namespace ztqt {

void openSession(ControllerOptions options);
void closeSession();
// What the other platform does once the application has finished launching:
// the second-instance listener, goStarted, the window, files opened with it.
void launchSession();
// The second-instance signal belongs to the lock holder: hidden for an update
// hand-off, the old version stops listening; shown again, it listens again.
void stopInstanceSignal();
void resumeInstanceSignal();
// Main thread only; null while no session runs.
ZTController* controller();
// Any thread.
bool offscreenMode();
// Files opened with the application at its start, handed over once launching
// has finished.
void setPendingFiles(const QStringList& paths);
QStringList takePendingFiles();
// Qt's own texts in Russian: its catalogues from the translations folder
// (the bundle's, by qt.conf, or the system's); the number installed.
int loadQtTranslations(QCoreApplication& app);
void useDarkLookWhenAsked();

}  // namespace ztqt
