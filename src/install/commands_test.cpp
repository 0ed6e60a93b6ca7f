// autostart, uninstall and loginitem on the built agent, over real entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "install_location/agent_home.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace {

using installtest::AgentHome;
using testkit::slurp;

// gtest builds a new fixture for each test, so entries left in one home are not seen by the next
// test. A test that needs the program elsewhere calls installAt again.
class Commands : public ::testing::Test {
protected:
    void SetUp() override { home.installAt("Applications/Tolvane.app"); }
    AgentHome home;
};

// Each row prepares the entry on disk and lets loginitem read it back. The line printed is the
// status text followed by the error, which shows as <nil> when there is none; the exit status is 0
// whatever the state.
TEST_F(Commands, LoginItemReadsTheEntry) {
    struct Case {
        const char* name;
        const char* append;  // added to the entry `autostart` wrote; nullptr: no entry
        const char* shown;
        // Used only when append is set too, because a null append skips the writing altogether.
        const char* whole = nullptr;  // the entry instead of what `autostart` wrote
    };
    const Case cases[] = {
        {"none", nullptr, "не включён <nil>\n"},
        {"from autostart", "", "включён <nil>\n"},
        {"hidden", "Hidden=true\n", "ждёт разрешения в настройках автозапуска рабочего стола <nil>\n"},
        {"gnome switch", "X-GNOME-Autostart-enabled=false\n",
         "ждёт разрешения в настройках автозапуска рабочего стола <nil>\n"},
        {"program gone", "TryExec=/nowhere/Tolvane\n", "программа не найдена <nil>\n"},
        {"no TryExec, program gone", "", "программа не найдена <nil>\n",
         "[Desktop Entry]\nType=Application\nName=Tolvane\nExec=env ZENTREL_LAUNCHED_AT_LOGIN=1 "
         "/nowhere/Tolvane\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(home.autostartEntry().c_str());
        if (c.append) {
            // The real command writes the entry first, so the appended keys are tried on the
            // agent's own output and not on a copy kept here.
            ASSERT_EQ(home.run({"autostart"}).status, 0);
            home.write(home.autostartEntry(), c.whole ? c.whole : slurp(home.autostartEntry()) + c.append);
        }
        auto r = home.run({"loginitem"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.shown);
    }
    // loginitem is recognised only as the single argument; with a second one it ends as an unknown
    // command.
    auto extra = home.run({"loginitem", "x"});
    EXPECT_EQ(extra.status, 1);
    EXPECT_THAT(extra.err, HasSubstr("неизвестная команда \"loginitem\""));
}

// A desktop entry is read line by line, so a line feed in the path would cut the Exec value and
// turn the rest into a line of its own. The command must refuse and leave no entry behind.
TEST_F(Commands, AutostartRefusesALineFeedInThePath) {
    home.installAt("Applications/two\nlines/Tolvane.app");
    auto r = home.run({"autostart"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("управляющий символ"));
    EXPECT_FALSE(std::filesystem::exists(home.autostartEntry()));
}

// Registering over a switched-off entry fails with status 1, and the file must keep both the
// switch and its Exec line. The line feed before the key in the expected text pins it to the start
// of a line.
TEST_F(Commands, ASwitchedOffItemStaysOff) {
    ASSERT_EQ(home.run({"autostart"}).status, 0);
    home.write(home.autostartEntry(), slurp(home.autostartEntry()) + "X-GNOME-Autostart-enabled=false\n");
    auto r = home.run({"autostart"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("выключен в настройках автозапуска рабочего стола"));
    EXPECT_THAT(slurp(home.autostartEntry()), HasSubstr("\nX-GNOME-Autostart-enabled=false\n"));
    EXPECT_THAT(slurp(home.autostartEntry()), HasSubstr("Exec=env ZENTREL_LAUNCHED_AT_LOGIN=1 \""));
}

TEST_F(Commands, UninstallRemovesBothEntriesAndKeepsTheData) {
    ASSERT_EQ(home.run({"autostart"}).status, 0);
    home.write(home.legacyEntry(), "[Desktop Entry]\nType=Application\nName=old\nExec=zentrel\n");
    // From here on come the files that tell the folders apart: the settings must stay, the web
    // engine's folder must go, and another program's menu entry must stay.
    home.write(home.dataDir() + "/config.json", "{}");
    home.write(home.dataHome() + "/Tolvane/QtWebEngine/tolvane/user_prefs.json", "{}");
    home.write(home.dataHome() + "/applications/other.desktop", "[Desktop Entry]\n");
    // The second round finds nothing left to remove and must give the same status and text, so
    // uninstall can be repeated.
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        auto r = home.run({"uninstall"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Автозапуск снят. Папку с настройками можно удалить: " + home.dataDir() + "\n");
        EXPECT_FALSE(std::filesystem::exists(home.autostartEntry()));
        EXPECT_FALSE(std::filesystem::exists(home.legacyEntry()));
        EXPECT_TRUE(std::filesystem::exists(home.dataDir() + "/config.json"));
        EXPECT_FALSE(std::filesystem::exists(home.dataHome() + "/Tolvane"))
            << "the web engine's start-up files";
        EXPECT_TRUE(std::filesystem::exists(home.dataHome() + "/applications/other.desktop"));
    }
}

TEST_F(Commands, UninstallRemovesALinkedEntryNotItsTarget) {
    home.write(home.path("mine.desktop"), "[Desktop Entry]\nType=Application\nName=mine\nExec=true\n");
    home.write(home.path("old.desktop"), "[Desktop Entry]\nType=Application\nName=old\nExec=true\n");
    // symlink() does not create parent folders, and no autostart command has run here to make this
    // one.
    std::filesystem::create_directories(home.configHome() + "/autostart");
    ASSERT_EQ(::symlink(home.path("mine.desktop").c_str(), home.autostartEntry().c_str()), 0);
    ASSERT_EQ(::symlink(home.path("old.desktop").c_str(), home.legacyEntry().c_str()), 0);
    auto r = home.run({"uninstall"});
    EXPECT_EQ(r.status, 0) << r.err;
    // is_symlink looks at the link itself. exists() would follow it, so it serves below for the
    // targets, which must survive.
    EXPECT_FALSE(std::filesystem::is_symlink(home.autostartEntry()));
    EXPECT_FALSE(std::filesystem::is_symlink(home.legacyEntry()));
    EXPECT_TRUE(std::filesystem::exists(home.path("mine.desktop")));
    EXPECT_TRUE(std::filesystem::exists(home.path("old.desktop")));
}

TEST_F(Commands, AnAutostartFolderThatIsAFileFailsInRussian) {
    // A file where the folder should be stops root too.
    home.write(home.configHome() + "/autostart", "not a folder");
    // The folder cannot be created over a plain file; the command has to exit with 1 and name the
    // folder in its message.
    auto r = home.run({"autostart"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("автозапуск не включён: не удалось создать папку " + home.configHome() +
                                 "/autostart"));
}

}  // namespace
