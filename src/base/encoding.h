// Byte codecs and digests on OpenSSL.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace base {

// Standard alphabet, padded.
std::string base64Encode(std::string_view bytes);
// Standard alphabet with padding; line breaks are ignored.
Result<std::string> base64Decode(std::string_view text);
// Lower-case hex.
std::string hexEncode(std::string_view bytes);
Result<std::string> hexDecode(std::string_view text);
// The 32-byte SHA-256 digest.
std::string sha256(std::string_view bytes);
// Streaming SHA-256 for files and downloads.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(std::string_view bytes);
    std::string digest();  // 32 bytes; the object is spent

private:
    void* m_ctx;
};
// True when signature (64 bytes) is publicKey's (32 bytes) Ed25519 signature of message.
bool ed25519Verify(std::string_view publicKey, std::string_view message, std::string_view signature);

}  // namespace base
