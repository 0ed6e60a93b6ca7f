// Ed25519 signing for releases: the private half stays in a PEM file that
// only the signer reads; the agent carries the public half as base64 text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace make_release {

class SigningKey {
public:
    static base::Result<SigningKey> generate();
    static base::Result<SigningKey> fromSeed(std::string_view seed32);
    // A PKCS#8 PEM file, as written by writeKeyPair or openssl genpkey.
    static base::Result<SigningKey> read(const std::string& pemPath);

    std::string publicKey() const;                     // 32 bytes
    std::string sign(std::string_view message) const;  // 64 bytes
    std::string pem() const;

private:
    struct Rep;
    explicit SigningKey(std::shared_ptr<Rep> rep) : m_rep(std::move(rep)) {}
    std::shared_ptr<Rep> m_rep;
};

// dir/update.key (private, 0600) and dir/update.pub (44 characters and a
// line feed, the form packaging/update-key.pub takes). An existing private
// key is never overwritten.
base::Error writeKeyPair(const std::string& dir);

}  // namespace make_release
