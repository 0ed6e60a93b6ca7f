#include "core/data_dir.h"

#include <gtest/gtest.h>

#include "testkit/sandbox.h"

namespace core {
namespace {

TEST(DataDir, DesktopFolderFromUserDirs) {
    testkit::Sandbox sandbox;
    EXPECT_EQ(userDesktop(), sandbox.home() + "/Desktop");
    sandbox.write(sandbox.configHome() + "/user-dirs.dirs",
                  "# comment\nXDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n");
    EXPECT_EQ(userDesktop(), sandbox.home() + "/Рабочий стол");
    sandbox.write(sandbox.configHome() + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    EXPECT_EQ(userDesktop(), sandbox.home() + "/Desktop");
}

TEST(DataDir, OsVersionNamesSystemAndArchitecture) {
    std::string v = osVersion();
    EXPECT_TRUE(v.ends_with(" amd64") || v.ends_with(" arm64")) << v;
    EXPECT_GT(v.size(), 6u);
}

}  // namespace
}  // namespace core
