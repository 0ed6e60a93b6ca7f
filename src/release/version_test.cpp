/*
 * Checks the version order in both directions, and how a version is split into numbers and tag.
 */
#include "release/version.h"

#include <gtest/gtest.h>

namespace release {
namespace {

TEST(Compare, OrdersVersions) {
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    // In "1.-1" the dash starts a tag: the numbers are 1 and 0 and the tag is "1", so it is older
    // than "1.0" by its tag and not by a negative number.
    const Case cases[] = {
        {"1.2.3", "v1.2.3", 0},
        {"1.2", "1.2.0", 0},
        {" 1.2.3\t", "1.2.3", 0},
        {"V1.2.3", "1.2.3", -1},  // only a small v is dropped; "V1" reads as 0
        {"1.10", "1.9", 1},
        {"0.10.0", "0.9.9", 1},
        {"1.0", "1.0-beta", 1},
        {"1.0-beta", "1.0-rc", -1},
        {"1.0-rc10", "1.0-rc9", -1},
        {"1.0-beta.10", "1.0-beta.2", -1},
        {"1.0-a-b", "1.0-a", 1},
        {"1.x", "1.0", 0},
        {"2", "2.0.0", 0},
        {"", "0", 0},
        {"0.9.0", "0.8.0", 1},
        {"0.8.0", "0.8.0", 0},
        {"1.99999999999999999999", "1.0", 0},  // out of range reads as 0
        {"1.-1", "1.0", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Compare(c.a, c.b), c.want);
        // Swapping the sides must flip the sign, which catches a rule applied to one side only.
        EXPECT_EQ(Compare(c.b, c.a), -c.want);
    }
}

TEST(Compare, SplitsAtTheFirstDash) {
    VersionParts p = split("v2.1-rc-1");
    EXPECT_EQ(p.numbers, (std::vector<int64_t>{2, 1}));
    EXPECT_EQ(p.tag, "rc-1");
}

}  // namespace
}  // namespace release
