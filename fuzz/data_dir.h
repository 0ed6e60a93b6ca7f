// A private data folder for the targets that read the agent's own files:
// XDG_CONFIG_HOME points at a fresh temporary folder before the first input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace fuzzing {

// The folder the agent's files live in ("$XDG_CONFIG_HOME/Tolvane").
inline const std::string& dataDir() {
    static const std::string dir = [] {
        char base[] = "/tmp/tolvane-fuzz-XXXXXX";
        if (!::mkdtemp(base)) std::abort();
        ::setenv("XDG_CONFIG_HOME", base, 1);
        std::string d = std::string(base) + "/Tolvane";
        ::mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

inline void writeFile(const std::string& name, std::string_view bytes) {
    std::string path = dataDir() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace fuzzing
