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
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    native::install({.window = zt_window_entry(ztqt::test::recordingHost())});
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
