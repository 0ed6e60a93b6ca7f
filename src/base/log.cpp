#include "base/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "base/clock.h"
#include "base/files.h"
#include "base/strings.h"

namespace base {
namespace {

std::mutex g_logMu;
int g_logFd = -1;
LogSink g_sink;

std::string stamp() {
    std::time_t t = Clock::to_time_t(now());
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S ", &local);
    return buf;
}

void writeAll(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n <= 0) return;
        s.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

bool openLogFile(const std::string& path) {
    // The agent's own file: a link in its place would take the log elsewhere.
    auto opened = openRegular(path, O_WRONLY | O_APPEND | O_CREAT, 0600, Links::refuse);
    const int fd = opened ? *opened : -1;
    std::lock_guard lock(g_logMu);
    if (g_logFd >= 0) ::close(g_logFd);
    g_logFd = fd;
    return fd >= 0;
}

void logLine(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    std::string line = stamp();
    appendEscaped(line, text);
    line += '\n';
    std::lock_guard lock(g_logMu);
    if (g_sink)
        g_sink(line);
    else
        writeAll(STDERR_FILENO, line);
    if (g_logFd >= 0) writeAll(g_logFd, line);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(g_logMu);
    std::swap(g_sink, sink);
    return sink;
}

void fatalLine(std::string_view text) {
    logLine(text);
    std::exit(1);
}

}  // namespace base
