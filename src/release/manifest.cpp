#include "release/manifest.h"

#include <cctype>

namespace release {

bool decode(const base::Json& v, Manifest& out) {
    return base::JsonFields(v)
        .field("platform", out.Platform)
        .field("version", out.Version)
        .field("url", out.URL)
        .field("sha256", out.SHA256)
        .field("size", out.Size)
        .field("sig", out.Sig)
        .ok();
}

base::OrderedJson toJson(const Manifest& m) {
    base::OrderedJson j = base::OrderedJson::object();
    j["platform"] = m.Platform;
    j["version"] = m.Version;
    j["url"] = m.URL;
    j["sha256"] = m.SHA256;
    j["size"] = m.Size;
    j["sig"] = m.Sig;
    return j;
}

std::string Canonical(std::string_view platform, std::string_view version, std::string_view sha256,
                      int64_t size) {
    std::string digest(sha256);
    for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string text = "tolvane-update-v1\n";
    text.append("platform=").append(platform).append("\n");
    text.append("version=").append(version).append("\n");
    text.append("sha256=").append(digest).append("\n");
    text.append("size=").append(std::to_string(size)).append("\n");
    return text;
}

}  // namespace release
