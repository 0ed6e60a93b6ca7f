// The update answer's manifest: decoded, written back and its signed lines made.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "release/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = base::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!doc) return 0;
    release::Manifest m;
    if (!release::decode(*doc, m)) return 0;
    (void)base::writeJson(release::toJson(m));
    (void)release::Canonical(m.Platform, m.Version, m.SHA256, m.Size);
    return 0;
}
