/*
 * Checks that marking an error adds an identity while its text and causes stay recognisable, also
 * through a further wrap.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Error, MarkedKeepsTextAndCauseAndIsTheMarker) {
    const Error marker("marker");
    const Error root("root");
    Error cause = Error::wrap("read /x: gone", root);
    Error e = Error::marked(cause, marker);
    EXPECT_EQ(e.text(), "read /x: gone");
    EXPECT_TRUE(e.is(marker));
    EXPECT_TRUE(e.is(root));
    EXPECT_TRUE(Error::wrap("outer", e).is(marker));
    // marked builds a new error; cause itself stays unmarked.
    EXPECT_FALSE(cause.is(marker));
    EXPECT_TRUE(Error::marked(Error(), marker).ok());
}

}  // namespace
}  // namespace base
