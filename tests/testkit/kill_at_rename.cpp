// Preloaded into the agent by the crash tests (LD_PRELOAD): the process gets
// SIGKILL as it calls the Nth rename onto a file named by
// TESTKIT_KILL_AT_RENAME ("name" or "name#N", N from 1). The temporary file
// is then written and flushed and the old file not yet replaced, whatever
// else the process renames meanwhile.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::atomic<int> matched{0};

void killIfTarget(const char* to) {
    const char* want = std::getenv("TESTKIT_KILL_AT_RENAME");
    if (!want || !to) return;
    std::string_view spec = want;
    int nth = 1;
    if (size_t hash = spec.find('#'); hash != std::string_view::npos) {
        nth = std::atoi(want + hash + 1);
        spec = spec.substr(0, hash);
    }
    std::string_view name = to;
    if (size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (name == spec && ++matched == nth) ::kill(::getpid(), SIGKILL);
}

template <typename F>
F next(const char* symbol) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
    killIfTarget(to);
    static auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    killIfTarget(to);
    static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    killIfTarget(to);
    static auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
