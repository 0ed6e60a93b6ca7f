/*
 * Checks what a Call answers with a fallback, with a set function and with none, and that a
 * running function may replace itself.
 */
#include "base/call.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(Call, AnswersItsFallbackUntilSetAndTheEmptyValueWithout) {
    Call<int(int)> doubled{[](int n) { return 2 * n; }};
    Call<std::string()> bare;
    EXPECT_TRUE(doubled.isSet());
    EXPECT_EQ(doubled(4), 8);
    EXPECT_FALSE(bare.isSet());
    EXPECT_EQ(bare(), "");

    doubled.set([](int n) { return n + 1; });
    bare.set([] { return std::string("set"); });
    EXPECT_EQ(doubled(4), 5);
    EXPECT_EQ(bare(), "set");

    // Setting an empty function does not bring the fallback back: the answer is int's 0, not 8.
    doubled.set({});
    EXPECT_FALSE(doubled.isSet());
    EXPECT_EQ(doubled(4), 0);
}

TEST(Call, RunsOutsideItsLockSoItMaySetItself) {
    Call<int()> count;
    int calls = 0;
    // The running function is a copy, so it still returns 1 after replacing itself.
    count.set([&] {
        count.set([] { return -1; });
        return ++calls;
    });
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(), -1);
}

}  // namespace
}  // namespace base
