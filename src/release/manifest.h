// A signed release offer and the exact bytes its signature covers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"

namespace release {

// As the server sends it in the update answer. The URL is not signed: the
// archive it leads to is bound to the signature by SHA256 and Size.
struct Manifest {
    std::string Platform;
    std::string Version;
    std::string URL;
    std::string SHA256;
    int64_t Size = 0;
    std::string Sig;
};

bool decode(const base::Json& v, Manifest& out);
base::OrderedJson toJson(const Manifest& m);

// The five signed lines; the digest is lowered so its case in the manifest
// does not matter.
std::string Canonical(std::string_view platform, std::string_view version, std::string_view sha256,
                      int64_t size);

}  // namespace release
