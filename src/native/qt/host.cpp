/*
 * Keeps the one host through which the window layer reports events and logs. The pointer starts at
 * a built-in host whose callbacks do nothing and whose log goes to standard error, so go() and
 * logLine() work before setHost() and after setHost(nullptr).
 */
#include "native/qt/host.h"

#include <atomic>
#include <cstdio>

namespace ztqt {

namespace {

void none() {}
void noneText(const char*) {}
void noneFlag(int32_t) {}
void nonePrint(const char*, const char*, int32_t) {}
void noneFlip(const char*, int32_t) {}
void noneFiles(const char*, int32_t) {}

// Before a host is set the window still works; nothing hears its events.
const zt_callbacks kNoCallbacks = {
    .started = none,
    .window_opened = none,
    .pair = noneText,
    .help = none,
    .open_chat = none,
    .open_profile = none,
    .print_here = nonePrint,
    .test_print = nonePrint,
    .flip = noneFlip,
    .show_mode = noneFlag,
    .backup_dir = noneText,
    .drop_files = noneFiles,
    .drop_printer = noneFlip,
    .drop_size = noneText,
    .drop_flip = noneFlag,
    .drop_proto = noneFlag,
    .pair_open = noneFlag,
    .support = none,
    .add_printer = noneFlip,
};

void logToStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }

const zt_host kNoHost = {&kNoCallbacks, logToStderr};

// Never null, as setHost() replaces nullptr by kNoHost, so readers need no check. Only the pointer
// is atomic; the host is not copied.
std::atomic<const zt_host*> theHost{&kNoHost};

}  // namespace

void setHost(const zt_host* host) { theHost = host ? host : &kNoHost; }

// A reference already taken stays with the old host's callbacks after a later setHost().
const zt_callbacks& go() { return *theHost.load()->go; }

void logLine(const std::string& line) { theHost.load()->log(line.c_str()); }

}  // namespace ztqt
