/*
 * Makes, loads and uses an Ed25519 private key through OpenSSL, and stores a new pair on disk.
 * generate, fromSeed and read each fill a Rep and hand out a SigningKey only when its key is
 * non-null, so publicKey, sign and pem use m_rep->key without a check. writeKeyPair makes a key,
 * writes its PEM text, and then the public half.
 */
#include "signing.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include "base/encoding.h"
#include "base/files.h"
#include "base/format.h"

namespace make_release {

// Copies of a SigningKey share one Rep, so the key is freed once, with the last copy.
// EVP_PKEY_free accepts null, which covers a factory that fails before key is set.
struct SigningKey::Rep {
    EVP_PKEY* key = nullptr;
    ~Rep() { EVP_PKEY_free(key); }
};

namespace {

base::Result<SigningKey> failOpenSsl(std::string_view what) {
    return base::fail(base::format("%s: openssl", what));
}

}  // namespace

base::Result<SigningKey> SigningKey::generate() {
    auto rep = std::make_shared<Rep>();
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    // Compared with 1 because these calls can also fail with a negative value, which a plain truth
    // test would take for success.
    bool ok = ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &rep->key) == 1;
    EVP_PKEY_CTX_free(ctx);
    if (!ok) return failOpenSsl("keygen");
    return SigningKey(rep);
}

// The same seed gives the same key pair. OpenSSL checks the length: 31 or 33 bytes give a null key
// and the "seed" error.
base::Result<SigningKey> SigningKey::fromSeed(std::string_view seed32) {
    auto rep = std::make_shared<Rep>();
    rep->key = EVP_PKEY_new_raw_private_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(seed32.data()), seed32.size());
    if (!rep->key) return failOpenSsl("seed");
    return SigningKey(rep);
}

base::Result<SigningKey> SigningKey::read(const std::string& pemPath) {
    auto text = base::readFile(pemPath);
    if (!text) return base::fail(text.error());
    // The BIO reads text in place without a copy, so text has to outlive it.
    BIO* bio = BIO_new_mem_buf(text->data(), static_cast<int>(text->size()));
    auto rep = std::make_shared<Rep>();
    rep->key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // PEM can hold other key types, such as RSA, which would not fit the 32 and 64 byte buffers
    // below.
    if (!rep->key || EVP_PKEY_id(rep->key) != EVP_PKEY_ED25519)
        return base::fail(base::format("%s: not an Ed25519 private key", pemPath));
    return SigningKey(rep);
}

std::string SigningKey::publicKey() const {
    std::string out(32, '\0');
    size_t len = out.size();
    EVP_PKEY_get_raw_public_key(m_rep->key, reinterpret_cast<unsigned char*>(out.data()), &len);
    out.resize(len);
    return out;
}

std::string SigningKey::sign(std::string_view message) const {
    std::string sig(64, '\0');
    size_t len = sig.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing and needs the whole message at once, hence the null digest and
    // the one-shot call.
    bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_rep->key) == 1 &&
              EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(ctx);
    // An empty string is the only sign of failure, so callers have to test for it.
    if (!ok) return {};
    sig.resize(len);
    return sig;
}

std::string SigningKey::pem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    // With no cipher given the PEM is unencrypted; the 0600 mode in writeKeyPair is what keeps
    // others from reading it.
    PEM_write_bio_PrivateKey(bio, m_rep->key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    // data points into the BIO's own memory, so it is copied before BIO_free.
    long len = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<size_t>(len));
    BIO_free(bio);
    return out;
}

base::Error writeKeyPair(const std::string& dir) {
    if (auto err = base::mkdirAll(dir, 0700)) return err;
    std::string keyPath = base::joinPath(dir, "update.key");
    auto key = SigningKey::generate();
    if (!key) return key.error();
    // O_EXCL: a release key that signed releases must not vanish by a typo.
    int fd = ::open(keyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return base::sysError("open", keyPath);
    std::string pem = key->pem();
    bool written = ::write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size());
    // close comes first in the test so that the descriptor is released even after a short write;
    // it can also report a write error that came late.
    if (::close(fd) != 0 || !written) return base::sysError("write", keyPath);
    return base::writeFileAtomic(base::joinPath(dir, "update.pub"),
                                 base::base64Encode(key->publicKey()) + "\n", 0644);
}

}  // namespace make_release
