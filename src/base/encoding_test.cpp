/*
 * Checks the byte codecs and digests against known values, along with the duration and RFC 3339
 * text of base/time.h. Expected bytes that include NUL are built with an explicit length, since a
 * literal alone would stop at the first NUL. The last test changes the process's TZ, so its checks
 * for a given zone come after those that hold in any zone.
 */
#include "base/encoding.h"

#include <gtest/gtest.h>

#include "base/time.h"

namespace base {
namespace {

TEST(Base64, DecodesPaddedTextAcrossLineBreaks) {
    EXPECT_EQ(base64Encode("SIZE 58 mm"), "U0laRSA1OCBtbQ==");
    EXPECT_EQ(*base64Decode("U0laRSA1\nOCBtbQ==\r\n"), "SIZE 58 mm");
    EXPECT_EQ(*base64Decode(""), "");
    EXPECT_EQ(*base64Decode("AP8="), std::string("\x00\xff", 2));
    // In turn: a length that is no multiple of 4, a character outside the alphabet, padding at the
    // start, padding followed by a letter.
    for (const char* bad : {"U0la=", "U0l*", "=AAA", "A=AA"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(base64Decode(bad));
    }
}

TEST(Digest, KnownVectors) {
    EXPECT_EQ(hexEncode(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 h;
    h.update("a");
    h.update("bc");
    EXPECT_EQ(h.digest(), sha256("abc"));
    EXPECT_EQ(*hexDecode("00Ff"), std::string("\x00\xff", 2));
    EXPECT_FALSE(hexDecode("0g"));
    EXPECT_FALSE(hexDecode("abc"));
}

TEST(Ed25519, VerifiesTheStandardVector) {
    // RFC 8032, test 2.
    std::string key = *hexDecode("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
    std::string sig = *hexDecode(
        "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
        "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    EXPECT_TRUE(ed25519Verify(key, "\x72", sig));
    EXPECT_FALSE(ed25519Verify(key, "\x73", sig));
    // A key of 31 bytes is refused for its size.
    EXPECT_FALSE(ed25519Verify(key.substr(1), "\x72", sig));
}

TEST(Durations, WrittenAsGoWritesThem) {
    using namespace std::chrono_literals;
    struct Case {
        Duration d;
        const char* want;
    };
    // Smaller units stay once a larger one is written, even at zero: 3600 s is 1h0m0s, and 64 s is
    // 1m4s.
    const Case cases[] = {{0s, "0s"},       {1s, "1s"},        {32s, "32s"},
                          {64s, "1m4s"},    {3600s, "1h0m0s"}, {1500ms, "1.5s"},
                          {250ms, "250ms"}, {-2s, "-2s"},      {90min, "1h30m0s"}};
    for (const auto& c : cases) EXPECT_EQ(formatDuration(c.d), c.want);
}

TEST(Rfc3339, LocalTextRoundTrips) {
    TimePoint t = Clock::from_time_t(1741345509);
    std::string text = rfc3339Local(t);
    // A numeric offset such as +03:00 gives 19 + 6 = 25 characters, Z gives 19 + 1 = 20.
    EXPECT_TRUE(text.size() == 25u || (text.size() == 20u && text.back() == 'Z')) << text;
    EXPECT_EQ(*parseRfc3339(text), t);
    EXPECT_EQ(*parseRfc3339("2025-03-07T11:05:09Z"), t);
    EXPECT_EQ(*parseRfc3339("2025-03-07T14:05:09+03:00"), t);
    // Lacks both the T and the zone.
    EXPECT_FALSE(parseRfc3339("2025-03-07 14:05:09"));

    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(rfc3339Local(t), "2025-03-07T11:05:09Z");
    ::setenv("TZ", "Europe/Moscow", 1);
    ::tzset();
    EXPECT_EQ(rfc3339Local(t), "2025-03-07T14:05:09+03:00");
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace base
