/*
 * Checks cleanPath on text alone: ".." is dropped at the root ("/../a" gives "/a") but kept when
 * it leads out of a relative path.
 */
#include "base/clean_path.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(CleanPath, IsLexical) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/../c/", "/a/c"},
        {"/a//b/./c", "/a/b/c"},
        {"/../a", "/a"},
        {"a/../../b", "../b"},
        {"", "."},
        {"/", "/"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(cleanPath(in), out);
    }
}

}  // namespace
}  // namespace base
