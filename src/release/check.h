// The acceptance decision for a release offer.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "release/manifest.h"

namespace release {

// Fixed refusals, recognised by identity.
extern const base::Error kNoKey;
extern const base::Error kNoSignature;
extern const base::Error kIncomplete;
extern const base::Error kBadSignature;
extern const base::Error kOtherPlatform;
// Wrapped with the offered and the running version.
extern const base::Error kNotNewer;

// Base64 of exactly 32 bytes, white space around it allowed.
base::Result<std::string> ParsePublicKey(std::string_view text);

// No error when the offer is signed by key, built for platform and newer
// than current. The signature is looked at before platform and version.
base::Error Check(std::string_view key, std::string_view platform, std::string_view current,
                  const Manifest& m);

}  // namespace release
