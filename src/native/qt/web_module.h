// The web windows on Qt WebEngine live in a module of their own
// (libtolvane-web.so beside the window module), loaded the first time a page
// opens, so an agent that shows no page never loads the engine. The module
// is built from this tree with the window module, so the two share the
// WebWindows class as it is. Main thread only.
#pragma once

#include <string>

#include <QString>

#include "native/qt/web_windows.h"

namespace ztqt {

inline constexpr const char* kWebModuleName = "libtolvane-web.so";
inline constexpr const char* kWebEntryName = "zt_web_entry";

// The module's one export: the log function of the window layer in, the
// engine's web windows out (owned by the caller).
using WebEntry = WebWindows* (*)(void (*log)(const char* line), bool offscreen);

// Why the web engine would not start here; empty when it can. Looked at
// before the module is loaded.
QString engineCannotStart();

// Where the module is looked for: beside the window module unless a test
// names the one its build made.
void setWebModulePath(std::string path);

}  // namespace ztqt
