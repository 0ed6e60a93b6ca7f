/*
 * Converts a manifest to and from JSON and builds the text its signature covers. Both JSON
 * directions share one key table, so a field added there is read and written alike.
 */
#include "release/manifest.h"

#include <cctype>

#include "base/json_keys.h"

namespace release {

namespace {

constexpr auto kManifestKeys = base::jsonKeys(
    base::jsonKey("platform", &Manifest::Platform), base::jsonKey("version", &Manifest::Version),
    base::jsonKey("url", &Manifest::URL), base::jsonKey("sha256", &Manifest::SHA256),
    base::jsonKey("size", &Manifest::Size), base::jsonKey("sig", &Manifest::Sig));

}  // namespace

bool decode(const base::Json& v, Manifest& out) { return base::decodeKeys(v, out, kManifestKeys); }

base::OrderedJson toJson(const Manifest& m) { return base::encodeKeys(m, kManifestKeys); }

// Signer and checker must get identical bytes, so changing a label, the line order or a line end
// invalidates signatures already made.
std::string Canonical(std::string_view platform, std::string_view version, std::string_view sha256,
                      int64_t size) {
    std::string digest(sha256);
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string text = "tolvane-update-v1\n";
    text.append("platform=").append(platform).append("\n");
    text.append("version=").append(version).append("\n");
    text.append("sha256=").append(digest).append("\n");
    text.append("size=").append(std::to_string(size)).append("\n");
    return text;
}

}  // namespace release
