// The window layer as one area: the table zt_window_entry hands out, the
// only symbol the window module exports.
#include "native/qt/window_area.h"

#include "native/qt/host.h"
#include "native/qt/window_functions.h"

namespace {

// Joins the window layer to its caller in both directions. The caller's zt_host goes in through
// zt_window_entry, and a constant table of function pointers comes back, through which the caller
// reaches the ztqt functions.
const zt_window_area kWindow = {
    .app_run = ztqt::appRun,
    .ui_state = ztqt::uiState,
    .ui_show = ztqt::uiShow,
    .ui_hide = ztqt::uiHide,
    .ui_unhide = ztqt::uiUnhide,
    .ui_quit = ztqt::uiQuit,
    .post_show = ztqt::postShow,
    .post_files = ztqt::postFiles,
    .open_files = ztqt::openFiles,
    .open_url = ztqt::openUrl,
    .web_open = ztqt::webOpen,
    .notice = ztqt::notice,
    .chat_new = ztqt::chatNew,
    .ui_test_pair = ztqt::uiTestPair,
    .ui_test_flip = ztqt::uiTestFlip,
    .ui_test_help = ztqt::uiTestHelp,
    .ui_test_connect = ztqt::uiTestConnect,
    .ui_test_show = ztqt::uiTestShow,
    .ui_test_close_web = ztqt::uiTestCloseWeb,
    .ui_snapshot = ztqt::uiSnapshot,
};

}  // namespace

// The host is set before the table is returned, so a function called through it finds the host in
// place. The table is static: the caller must not free it.
extern "C" [[gnu::visibility("default")]] const zt_window_area* zt_window_entry(const zt_host* host) {
    ztqt::setHost(host);
    return &kWindow;
}
