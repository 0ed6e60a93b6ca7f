/* Files opened with the program from the file manager ("Open with"), which
 * the other platform delivers as an application event. These two extend the
 * bridge of native/bridge.h with the same rules. */
#ifndef TOLVANE_NATIVE_QT_OPEN_WITH_H
#define TOLVANE_NATIVE_QT_OPEN_WITH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Caller's thread. Hands the paths (joined by "\n", relative ones taken from
 * the caller's working folder) to the running instance, which drops them as
 * goDropFiles with source 1. Returns 1 when a running instance took them,
 * 0 when none runs. */
int32_t zt_post_files(const char* paths);

/* Call before zt_app_run: the paths (joined by "\n") are dropped with
 * goDropFiles and source 1 right after goStarted. */
void zt_open_files(const char* paths);

#ifdef __cplusplus
}
#endif

#endif
