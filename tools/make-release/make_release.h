// One release: the bundle packed, the archive's digest and size signed.
#pragma once

#include <string>

#include "base/error.h"
#include "release/manifest.h"
#include "signing.h"
#include "tar_writer.h"

namespace make_release {

struct ReleaseOptions {
    std::string bundleDir;  // a Tolvane.app folder
    std::string archivePath;
    std::string version;
    std::string platform = "linux";
    std::string url;  // absolute, or a path under the server's URL
};

// Fills in digest, size and signature of the archive file.
base::Result<release::Manifest> signArchive(const SigningKey& key, const ReleaseOptions& options);
base::Result<release::Manifest> makeRelease(const SigningKey& key, const ReleaseOptions& options);

}  // namespace make_release
