// make-release: packs and signs an agent release.
//   make-release --keygen DIR
//   make-release --key FILE --version V --url URL [--platform linux] [--manifest FILE] BUNDLE ARCHIVE
// The manifest (the server's "update" member) goes to the --manifest file,
// else to standard output.
#include <cstdio>
#include <map>
#include <string>

#include "base/files.h"
#include "base/json.h"
#include "make_release.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: make-release --keygen DIR\n"
                 "       make-release --key FILE --version V --url URL [--platform linux] [--manifest FILE] "
                 "BUNDLE ARCHIVE\n");
    return 2;
}

int failWith(const base::Error& err) {
    std::fprintf(stderr, "make-release: %s\n", err.text().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> flags;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.starts_with("--")) {
            if (i + 1 >= argc) return usage();
            flags[a.substr(2)] = argv[++i];
        } else {
            rest.push_back(a);
        }
    }
    if (flags.contains("keygen")) {
        if (auto err = make_release::writeKeyPair(flags["keygen"])) return failWith(err);
        return 0;
    }
    if (rest.size() != 2 || !flags.contains("key") || !flags.contains("version") || !flags.contains("url"))
        return usage();
    auto key = make_release::SigningKey::read(flags["key"]);
    if (!key) return failWith(key.error());
    make_release::ReleaseOptions options{rest[0], rest[1], flags["version"], "linux", flags["url"]};
    if (flags.contains("platform")) options.platform = flags["platform"];
    auto manifest = make_release::makeRelease(*key, options);
    if (!manifest) return failWith(manifest.error());
    std::string text = base::writeJsonIndented(release::toJson(*manifest)) + "\n";
    if (!flags.contains("manifest")) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (auto err = base::writeFileAtomic(flags["manifest"], text, 0644)) return failWith(err);
    return 0;
}
