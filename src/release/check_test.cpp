/*
 * Tests the signed text, the key parser, the acceptance decision and the key linked into the
 * binary. The fixture makes a signing key, and signedManifest signs offers with it, so a test can
 * either sign odd values properly or alter an offer after signing. The two ways reach different
 * refusals in Check. Expected texts are spelled out in full, so a reworded message fails here.
 */
#include "release/check.h"

#include <gtest/gtest.h>

#include "base/encoding.h"
#include "base/files.h"
#include "release/update_pub.h"
#include "signing.h"

namespace release {
namespace {

// 64 digits in mixed case, so the tests also cover the lowering done by Canonical.
const std::string kDigest = "ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789";

TEST(Canonical, IsTheFiveSignedLines) {
    EXPECT_EQ(Canonical("darwin", "0.9.1", kDigest, 12345),
              "tolvane-update-v1\n"
              "platform=darwin\n"
              "version=0.9.1\n"
              "sha256=abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789\n"
              "size=12345\n");
    // Canonical only formats: an empty digest and a negative size pass through, and refusing them
    // is left to Check.
    EXPECT_EQ(Canonical("linux", "1", "", -7),
              "tolvane-update-v1\nplatform=linux\nversion=1\nsha256=\nsize=-7\n");
}

TEST(ParsePublicKey, AcceptsOnly32Bytes) {
    const std::string key32(32, '\x07');
    struct Case {
        std::string text;
        bool ok;
    };
    // White space around the base64 is trimmed, while 31 or 33 decoded bytes are refused just like
    // text that does not decode.
    const Case cases[] = {
        {base::base64Encode(key32) + "\n", true},
        {"  " + base::base64Encode(key32) + " \r\n", true},
        {base::base64Encode(key32.substr(1)), false},
        {base::base64Encode(key32 + "x"), false},
        {"not base64!", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto key = ParsePublicKey(c.text);
        // ASSERT ends the test on a mismatch, so neither branch below reads a value or an error
        // that is not there.
        ASSERT_EQ(key.has_value(), c.ok);
        if (c.ok)
            EXPECT_EQ(*key, key32);
        else
            EXPECT_EQ(key.error().text(), "открытый ключ обновлений: нужен base64 от 32 байт");
    }
}

class CheckTest : public ::testing::Test {
protected:
    // Each test gets a fresh key pair, so no expected value may depend on key or signature bytes.
    void SetUp() override {
        auto key = make_release::SigningKey::generate();
        ASSERT_TRUE(key);
        m_key = std::make_unique<make_release::SigningKey>(*key);
    }

    // The signature is valid whatever the arguments are, so a bad size, digest or platform is
    // refused for itself and not for a broken signature.
    Manifest signedManifest(std::string platform, std::string version, std::string digest = kDigest,
                            int64_t size = 4096) const {
        Manifest m{platform, version, "https://example.invalid/a.tar.gz", digest, size, ""};
        // Sig is filled last because it covers the other fields; the URL is not among them.
        m.Sig = base::base64Encode(m_key->sign(Canonical(m.Platform, m.Version, m.SHA256, m.Size)));
        return m;
    }

    std::unique_ptr<make_release::SigningKey> m_key;
};

TEST_F(CheckTest, DecidesInTheFixedOrder) {
    const std::string key = m_key->publicKey();
    const Manifest good = signedManifest("linux", "0.9.0");
    // Edits a copy and keeps the old signature, so changing a signed field ends in the signature
    // refusal, unless an earlier test catches it.
    auto changed = [&](auto edit) {
        Manifest m = good;
        edit(m);
        return m;
    };
    struct Case {
        const char* name;
        std::string key;
        Manifest m;
        std::string want;  // "" accepted
    };
    // Several rows carry more than one fault to pin the order. "other key, old version" has the
    // wrong key, platform and version, yet must report the signature. "digest changed" turns the
    // leading A into 0, which is still 64 hex digits, so it passes the shape test and fails only
    // at the signature. The URL row is accepted because the URL is unsigned.
    const Case cases[] = {
        {"accepted", key, good, ""},
        {"other URL", key, changed([](Manifest& m) { m.URL = "/elsewhere"; }), ""},
        {"digest in capitals signed in small letters", key,
         changed([](Manifest& m) { m.SHA256 = base::hexEncode(*base::hexDecode(kDigest)); }), ""},
        {"key of 31 bytes", key.substr(1), good, "в программу не вшит ключ обновлений"},
        {"no signature", key, changed([](Manifest& m) { m.Sig.clear(); }), "у обновления нет подписи"},
        {"size 0", key, signedManifest("linux", "0.9.0", kDigest, 0),
         "в обновлении нет версии, sha256 или размера"},
        {"no version", key, signedManifest("linux", ""), "в обновлении нет версии, sha256 или размера"},
        {"63 digits", key, signedManifest("linux", "0.9.0", kDigest.substr(1)),
         "в обновлении нет версии, sha256 или размера"},
        {"not hex", key, signedManifest("linux", "0.9.0", "g" + kDigest.substr(1)),
         "в обновлении нет версии, sha256 или размера"},
        {"signature not base64", key, changed([](Manifest& m) { m.Sig = "!!!!"; }),
         "подпись обновления не сходится с нашим ключом"},
        {"signature of 63 bytes", key,
         changed([](Manifest& m) { m.Sig = base::base64Encode(base::base64Decode(m.Sig)->substr(1)); }),
         "подпись обновления не сходится с нашим ключом"},
        {"signature of 65 bytes", key,
         changed([](Manifest& m) { m.Sig = base::base64Encode(*base::base64Decode(m.Sig) + "x"); }),
         "подпись обновления не сходится с нашим ключом"},
        {"platform changed", key, changed([](Manifest& m) { m.Platform = "darwin"; }),
         "подпись обновления не сходится с нашим ключом"},
        {"version changed", key, changed([](Manifest& m) { m.Version = "0.9.1"; }),
         "подпись обновления не сходится с нашим ключом"},
        {"digest changed", key, changed([](Manifest& m) { m.SHA256[0] = '0'; }),
         "подпись обновления не сходится с нашим ключом"},
        {"size changed", key, changed([](Manifest& m) { m.Size += 1; }),
         "подпись обновления не сходится с нашим ключом"},
        {"other key, old version", std::string(32, '\1'), signedManifest("darwin", "0.1"),
         "подпись обновления не сходится с нашим ключом"},
        {"signed for darwin", key, signedManifest("darwin", "0.9.0"),
         "обновление собрано для другой системы"},
        {"platform case", key, signedManifest("Linux", "0.9.0"), "обновление собрано для другой системы"},
        {"same version", key, signedManifest("linux", "0.8.0"),
         "обновление не новее установленной версии: 0.8.0, а стоит 0.8.0"},
        {"older version", key, signedManifest("linux", "0.7.9"),
         "обновление не новее установленной версии: 0.7.9, а стоит 0.8.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        base::Error err = Check(c.key, "linux", "0.8.0", c.m);
        // An accepted offer returns an error with empty text, which is why "" stands for success
        // in the table.
        EXPECT_EQ(err.text(), c.want);
    }
}

TEST_F(CheckTest, RefusalsAreRecognisable) {
    const std::string key = m_key->publicKey();
    base::Error older = Check(key, "linux", "0.8.0", signedManifest("linux", "0.8.0"));
    // The refusal is wrapped with both versions, so its text differs from kNotNewer, but is() must
    // still find it inside.
    EXPECT_TRUE(older.is(kNotNewer));
    EXPECT_TRUE(Check(key, "linux", "0.8.0", signedManifest("darwin", "0.9.0")).is(kOtherPlatform));
    // Guards against is() answering true for just any refusal.
    EXPECT_FALSE(Check(key, "linux", "0.8.0", signedManifest("darwin", "0.9.0")).is(kNotNewer));
}

TEST(UpdatePub, IsTheBuildsKey) {
    // This binary is linked with the test build's key.
    auto text = base::readFile(std::string(TOLVANE_TEST_KEY_DIR) + "/update.pub");
    ASSERT_TRUE(text);
    // 32 bytes make 44 base64 characters, which leaves one for the line end that ParsePublicKey
    // trims.
    EXPECT_EQ(text->size(), 45u);
    EXPECT_EQ(kUpdateKeyText, *text);
    // Compares the decoded bytes as well, since updatePub would return "" for a key text it could
    // not parse.
    EXPECT_EQ(updatePub(), *ParsePublicKey(*text));
}

}  // namespace
}  // namespace release
