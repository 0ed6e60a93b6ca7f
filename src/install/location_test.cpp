/*
 * Checks the path rules with tables of made-up paths, which need not exist because these functions
 * only compare text. The Trash test alone needs a sandbox, since the home Trash lies in the data
 * folder of the environment. Near misses stand beside the matches, so loosening a comparison fails
 * a test.
 */
#include "install/location.h"

#include <gtest/gtest.h>

#include "testkit/sandbox.h"

namespace install {
namespace {

TEST(Location, FindsTheBundleAroundTheExecutable) {
    struct Case {
        const char* exe;
        const char* path;
        bool inBundle;
    };
    // The last case has "Contents" but "bin" in place of "MacOS", so the whole executable path
    // comes back as the path.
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
    // Mount points are matched from the start of the path, so "media" further in does not count.
    EXPECT_FALSE(notInstalled("/opt/mediaplayer/Tolvane.app"));
    EXPECT_TRUE(notInstalled("/Volumes/Tolvane/Tolvane.app"));
    EXPECT_TRUE(notInstalled("/private/var/folders/x/AppTranslocation/y/Tolvane.app"));
    EXPECT_FALSE(notInstalled("/work/tolvane/build/Tolvane.app"));
}

TEST(Location, KnowsTheTrashes) {
    testkit::Sandbox sandbox;
    struct Case {
        std::string path;
        bool inTrash;
    };
    // "Trashcan" lacks the slash after "Trash", and in "Tolvane.Trash-x.app" the ".Trash-" follows
    // a letter, not a slash.
    const Case cases[] = {
        {sandbox.dataHome() + "/Trash/files/Tolvane.app", true},
        {"/home/u/.Trash/Tolvane.app", true},
        {"/media/u/USB/.Trash-1000/files/Tolvane.app", true},
        {sandbox.dataHome() + "/Trashcan/Tolvane.app", false},
        {"/home/u/Applications/Tolvane.Trash-x.app", false},
        {"/home/u/Applications/Tolvane.app", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(inTrash(c.path), c.inTrash);
    }
}

}  // namespace
}  // namespace install
