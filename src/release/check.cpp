/*
 * Decides whether a release offer is accepted, stopping at the first test that fails. Check tests
 * the shape of key and fields, then the signature, and last platform and version, so those two
 * refusals speak only of signed values. The key it takes is the raw form that ParsePublicKey
 * returns.
 */
#include "release/check.h"

#include "base/encoding.h"
#include "base/format.h"
#include "base/strings.h"
#include "release/version.h"

namespace release {

const base::Error kNoKey("в программу не вшит ключ обновлений");
const base::Error kNoSignature("у обновления нет подписи");
const base::Error kIncomplete("в обновлении нет версии, sha256 или размера");
const base::Error kBadSignature("подпись обновления не сходится с нашим ключом");
const base::Error kOtherPlatform("обновление собрано для другой системы");
const base::Error kNotNewer("обновление не новее установленной версии");

namespace {

// 32 bytes are 64 hex digits; 63 digits or a stray letter fail here, before any signature work.
bool isDigest(std::string_view text) {
    auto bytes = base::hexDecode(text);
    return bytes && bytes->size() == 32;
}

}  // namespace

base::Result<std::string> ParsePublicKey(std::string_view text) {
    auto key = base::base64Decode(base::trimSpace(text));
    if (!key || key->size() != 32) return base::fail("открытый ключ обновлений: нужен base64 от 32 байт");
    return *key;
}

base::Error Check(std::string_view key, std::string_view platform, std::string_view current,
                  const Manifest& m) {
    if (key.size() != 32) return kNoKey;
    if (m.Sig.empty()) return kNoSignature;
    if (m.Version.empty() || m.Size <= 0 || !isDigest(m.SHA256)) return kIncomplete;
    auto sig = base::base64Decode(m.Sig);
    if (!sig || sig->size() != 64) return kBadSignature;
    // The signed text is rebuilt from the manifest's own fields, so a change to one of them breaks
    // the match.
    if (!base::ed25519Verify(key, Canonical(m.Platform, m.Version, m.SHA256, m.Size), *sig))
        return kBadSignature;
    if (m.Platform != platform) return kOtherPlatform;
    // An equal version is refused too, and "1.2" equals "1.2.0".
    if (Compare(m.Version, current) <= 0)
        return base::errorf("%w: %s, а стоит %s", kNotNewer, m.Version, current);
    return {};
}

}  // namespace release
