// The pending record: a version that was installed and has not yet proven
// it can reach the server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json.h"

namespace update {

struct Pending {
    std::string From;
    std::string To;
    std::string Cur;
    std::string Prev;
    std::string Exe;
    std::string Kind = "app";
    int64_t At = 0;
    int Tries = 0;
};

bool decode(const base::Json& v, Pending& out);

// No record when the file is missing, broken or names no version.
std::optional<Pending> readPending();
base::Error writePending(const Pending& p);
void removePending();

}  // namespace update
