/*
 * Converts bytes to and from base64 and hex, and wraps OpenSSL's SHA-256 and Ed25519. The decoders
 * check the text themselves and return an Error for malformed input, base64Decode before it hands
 * the text to OpenSSL. sha256 is one round of the streaming Sha256, while ed25519Verify answers
 * false for wrong sizes and failed OpenSSL calls alike, so a caller cannot tell them from a bad
 * signature.
 */
#include "base/encoding.h"

#include <openssl/evp.h>

#include <memory>

#include "base/format.h"

namespace base {

std::string base64Encode(std::string_view bytes) {
    // Every started group of 3 bytes gives 4 characters: 10 bytes make 4 * (12 / 3) = 16.
    // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

Result<std::string> base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r') clean += c;
    auto bad = [](size_t at) { return fail(format("illegal base64 data at input byte %d", at)); };
    // Counts in the text without its line breaks; with 7 characters the last whole group ends at
    // 4, which is the place reported.
    if (clean.size() % 4 != 0) return bad(clean.size() - clean.size() % 4);
    for (size_t i = 0; i < clean.size(); ++i) {
        char c = clean[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                     c == '/';
        // Padding may stand only in the last two places, and a = in the last but one needs another
        // after it: A=AA fails at 1, while AAA= and AA== pass.
        bool pad = c == '=' && i + 2 >= clean.size() && (i + 1 == clean.size() || clean[i + 1] == '=');
        if (!alpha && !pad) return bad(i);
    }
    std::string out(clean.size() / 4 * 3, '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return bad(0);
    // EVP_DecodeBlock counts padding as zero bytes.
    size_t padding = 0;
    // AP8= decodes to 3 bytes, of which 3 - 1 = 2 are kept.
    if (!clean.empty() && clean.back() == '=') ++padding;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++padding;
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

std::string hexEncode(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, so that a byte from 0x80 up does not become a negative index.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

Result<std::string> hexDecode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) return fail("encoding/hex: odd length hex string");
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0)
            return fail(format("encoding/hex: invalid byte: U+%04X", hi < 0 ? text[i] : text[i + 1]));
        // Ff gives 15 * 16 + 15 = 255.
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// The context is held as void*, which keeps OpenSSL's types out of the header, so each use casts
// it back.
Sha256::Sha256() : m_ctx(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), EVP_sha256(), nullptr);
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx)); }

void Sha256::update(std::string_view bytes) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), bytes.data(), bytes.size());
}

std::string Sha256::digest() {
    std::string out(32, '\0');
    unsigned int n = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), reinterpret_cast<unsigned char*>(out.data()), &n);
    return out;
}

std::string sha256(std::string_view bytes) {
    Sha256 h;
    h.update(bytes);
    return h.digest();
}

bool ed25519Verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.data()),
                                    publicKey.size()),
        EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing and takes the whole message in one
    // call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Compared with 1 because a failure other than a mismatch may be negative, which would read as
    // true.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

}  // namespace base
