// The window area's functions, each standing for the zt_ function of the same
// name in native/bridge.h (same arguments, threads and ownership).
#pragma once

#include <cstdint>

namespace ztqt {

void appRun(int32_t quiet, int32_t show_mode);
void openFiles(const char* paths);
void postShow();
int32_t postFiles(const char* paths);
int32_t openUrl(const char* url);
void uiState(const char* state_json);
void uiShow();
void uiHide();
void uiUnhide();
void uiQuit();
void webOpen(int32_t kind, const char* url, const char* title);
void notice(const char* title, const char* body, const char* link);
void chatNew(int32_t unread);
void uiTestPair(const char* code);
void uiTestFlip();
void uiTestHelp();
void uiTestConnect();
void uiTestShow(int32_t index);
void uiTestCloseWeb();
void uiSnapshot(const char* picture_path, const char* menu_path);

}  // namespace ztqt
