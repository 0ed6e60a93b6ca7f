#include "app/show_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app.h"
#include "native/bridge.h"
#include "testkit/sandbox.h"

namespace app {
namespace {

TEST(ShowMode, StoredModeAndFallbacks) {
    testkit::Sandbox sandbox;
    EXPECT_EQ(loadShow(), 0);  // no file: both icons
    struct Case {
        const char* file;
        int mode;
    };
    const Case cases[] = {{R"({"icon":"menubar"})", 1}, {R"({"ICON":"dock"})", 2}, {R"({"icon":"both"})", 0},
                          {R"({"icon":"tray"})", 0},    {R"({"icon":1})", 0},      {"not json", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        sandbox.write(sandbox.dataDir() + "/appearance.json", c.file);
        EXPECT_EQ(loadShow(), c.mode);
    }
}

TEST(ShowMode, SaveWritesCompactJsonOwnerOnly) {
    testkit::Sandbox sandbox;
    ASSERT_FALSE(saveShow(1));
    EXPECT_EQ(testkit::slurp(sandbox.dataDir() + "/appearance.json"), R"({"icon":"menubar"})");
    EXPECT_EQ(testkit::modeOf(sandbox.dataDir() + "/appearance.json"), 0600);
    EXPECT_EQ(loadShow(), 1);
    EXPECT_EQ(saveShow(3).text(), "нет такого выбора: 3");
    EXPECT_EQ(saveShow(-1).text(), "нет такого выбора: -1");
    EXPECT_EQ(loadShow(), 1);
}

// The callback saves on the record's tasks, so stopping them waits for the
// save and refuses later ones. Stopping ends the process's record, so the
// test runs in a process of its own.
TEST(ShowModeDeathTest, CallbackRunsOnTheRecordsTasks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testkit::Sandbox sandbox;
    EXPECT_EXIT(
        {
            goShowMode(1);
            theApp().tasks.stop();
            goShowMode(2);
            std::exit(loadShow());
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace app
