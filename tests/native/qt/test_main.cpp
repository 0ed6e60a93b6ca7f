// The window layer's tests share one QApplication on the off-screen platform,
// and reach the layer through the bridge with recording callbacks.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>

#include "native/qt/test_callbacks.h"
#include "native/qt/web_module.h"
#include "native/qt/window_area.h"
#include "native/seam.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // For the web pages: fake cameras and microphones, so that a capture
    // request reaches the permission rules rather than failing for want of a
    // device, and the service's host on this machine, for its https page.
    std::vector<char*> args(argv, argv + argc);
    std::string engineArgs = "--webEngineArgs";
    std::string fakeDevices = "--use-fake-device-for-media-stream";
    std::string serviceHere = std::string("--host-resolver-rules=MAP ") + TOLVANE_SERVICE_HOST + " 127.0.0.1";
    args.push_back(engineArgs.data());
    args.push_back(fakeDevices.data());
    args.push_back(serviceHere.data());
    int qtArgc = int(args.size());
    args.push_back(nullptr);
    QApplication app(qtArgc, args.data());
    QApplication::setQuitOnLastWindowClosed(false);
    native::install({.window = zt_window_entry(ztqt::test::recordingHost())});
#ifdef TOLVANE_WEB_MODULE
    ztqt::setWebModulePath(TOLVANE_WEB_MODULE);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
