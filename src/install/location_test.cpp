#include "install/location.h"

#include <gtest/gtest.h>

namespace install {
namespace {

TEST(Location, FindsTheBundleAroundTheExecutable) {
    struct Case {
        const char* exe;
        const char* path;
        bool inBundle;
    };
    const Case cases[] = {
        {"/home/u/Applications/Tolvane.app/Contents/MacOS/Tolvane", "/home/u/Applications/Tolvane.app", true},
        {"/opt/Other.app/Contents/MacOS/zentrel", "/opt/Other.app", true},
        {"/usr/local/bin/Tolvane", "/usr/local/bin/Tolvane", false},
        {"/x/Contents/bin/Tolvane", "/x/Contents/bin/Tolvane", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe);
        Bundle b = bundleOf(c.exe);
        EXPECT_EQ(b.path, c.path);
        EXPECT_EQ(b.inBundle, c.inBundle);
    }
}

TEST(Location, RemovableMediaIsNotInstalled) {
    EXPECT_TRUE(notInstalled("/media/u/USB/Tolvane.app"));
    EXPECT_TRUE(notInstalled("/run/media/u/USB/Tolvane.app"));
    EXPECT_TRUE(notInstalled("/mnt/stick/Tolvane.app"));
    EXPECT_FALSE(notInstalled("/home/u/Applications/Tolvane.app"));
    EXPECT_FALSE(notInstalled("/opt/mediaplayer/Tolvane.app"));
}

}  // namespace
}  // namespace install
