/*
 * Builds a module's path from the folder of the running executable, then lets dlopen and dlsym
 * find the entry in it.
 */
#include "native/loader/module_file.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

std::string besideProgram(const char* name) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    // For /opt/a/agent the last slash is at 6, so the first 7 characters, /opt/a/, stay.
    return self.substr(0, self.rfind('/') + 1) + name;
}

}  // namespace

void* native::moduleEntry(const char* name, const char* entry, std::string& why) {
    std::string path = besideProgram(name);
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = ::dlerror();
        why = error ? error : path;
        return nullptr;
    }
    void* found = ::dlsym(module, entry);
    if (!found) why = path + ": нет функции " + entry;
    return found;
}
