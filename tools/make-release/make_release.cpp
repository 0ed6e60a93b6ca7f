/*
 * Packs a bundle, then reads the finished archive back and signs a manifest with its digest and
 * size, so both describe the bytes on disk.
 */
#include "make_release.h"

#include <sys/stat.h>

#include "base/encoding.h"
#include "base/files.h"

namespace make_release {

base::Result<release::Manifest> signArchive(const SigningKey& key, const ReleaseOptions& options) {
    auto bytes = base::readFile(options.archivePath);
    if (!bytes) return base::fail(bytes.error());
    release::Manifest m;
    m.Platform = options.platform;
    m.Version = options.version;
    m.URL = options.url;
    m.SHA256 = base::hexEncode(base::sha256(*bytes));
    m.Size = static_cast<int64_t>(bytes->size());
    // Signs platform, version, digest and size, which must be filled in first; the URL isn't
    // covered.
    m.Sig = base::base64Encode(key.sign(release::Canonical(m.Platform, m.Version, m.SHA256, m.Size)));
    return m;
}

base::Result<release::Manifest> makeRelease(const SigningKey& key, const ReleaseOptions& options) {
    if (auto err = packBundle(options.bundleDir, options.archivePath)) return base::fail(err);
    return signArchive(key, options);
}

}  // namespace make_release
