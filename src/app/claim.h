// Exchanging a one-time pairing code for this installation's credentials.
#pragma once

#include <string>

#include "base/error.h"
#include "core/config.h"

namespace app {

// The server refused the code (403); recognised by identity.
extern const base::Error kCodeRefused;
// The server accepted the claim but gave no token; recognised by identity.
extern const base::Error kNoDeviceKey;

// Claims the code; on success stores the token and device and saves the
// configuration (a save failure is the result).
base::Error claimCode(core::Config& cfg, const std::string& code);
// The command line's claim: the code goes out exactly as typed and every
// failure, a refusal included, is the call's own error.
base::Error pair(core::Config& cfg, const std::string& code);

}  // namespace app
