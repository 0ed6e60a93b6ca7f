// The window layer's tests share one QApplication on the off-screen platform,
// and reach the layer through the bridge with recording callbacks.
#include <cstdlib>

#include <gtest/gtest.h>
#include <QApplication>

#include "native/qt/test_callbacks.h"
#include "native/qt/window_area.h"
#include "native/seam.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Fake cameras and microphones, so that a page's capture request reaches
    // the permission rules rather than failing for want of a device.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--use-fake-device-for-media-stream", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    native::install({.window = zt_window_entry(ztqt::test::recordingHost())});
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
