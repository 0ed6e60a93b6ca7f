// The process-wide logger: every line goes to standard error and, once
// openLogFile succeeded, to the log file, prefixed with the local date and
// time ("2025/03/07 14:05:09 ") and ended with a newline.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/format.h"

namespace base {

// Opens (appending, creating with 0600) the log file; a link in its place is
// refused. False when it cannot be opened; lines then go to standard error alone.
bool openLogFile(const std::string& path);
void logLine(std::string_view text);
[[noreturn]] void fatalLine(std::string_view text);

// Takes each finished line (stamp and newline included) in place of standard
// error; tests install one to read what was logged. It runs under the
// logger's lock, so it must not log itself.
using LogSink = std::function<void(std::string_view line)>;
// Installs sink (an empty one brings standard error back); answers the one before.
LogSink setLogSink(LogSink sink);

template <class... Args>
void logf(std::string_view fmt, const Args&... args) {
    logLine(format(fmt, args...));
}

// Logs the text and ends the process with status 1.
template <class... Args>
[[noreturn]] void fatalf(std::string_view fmt, const Args&... args) {
    fatalLine(format(fmt, args...));
}

}  // namespace base
