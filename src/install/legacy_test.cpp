// Clean-up of the earlier version: the rule over process records, and real
// processes, bundles and the home Trash.
#include "install/legacy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "install/places.h"
#include "install_location/old_processes.h"
#include "native/fake/fake_bridge.h"
#include "native/system/system_area.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace install {
namespace {

namespace fs = std::filesystem;
using testkit::slurp;

// These repeat the texts of legacy.cpp, whose constants are local to that file; a reworded note
// has to be changed in both places.
const char* kShortcutNote =
    "Ярлыки прежней версии с окончанием .command в «~/Applications» больше не нужны, их можно перетащить в "
    "Корзину.";
const char* kBundleNote =
    "Прежний «Помощник печати Tolvane» больше не нужен: перетащите его из «~/Applications» в Корзину.";

// Process 3 belongs to another user, 5 and 7 have more text after the old name, 6 is in no bundle
// and 8 runs our own file. Process 2 has a line feed in its path and must still be found. 99 and
// 100 have an old path and are spared only by their numbers.
TEST(OldPIDs, TakesOnlyOldAgentsOfThisUser) {
    const Ours ours{100, 99, "/home/u/Applications/Tolvane.app/Contents/MacOS/Tolvane"};
    const std::vector<ProcessRecord> processes = {
        {1, 500, "/Applications/Помощник печати Tolvane.app/Contents/MacOS/zentrel"},
        {2, 500, "/home/u/a\nb/Other.app/Contents/MacOS/zentrel"},
        {3, 501, "/Applications/Помощник печати Tolvane.app/Contents/MacOS/zentrel"},
        {4, 500, "/usr/local/bin/zentrel"},
        {5, 500, "/usr/local/bin/zentrel-tool"},
        {6, 500, "/home/u/bin/zentrel"},
        {7, 500, "/opt/X.app/Contents/MacOS/zentrel.sh"},
        {99, 500, "/opt/Old.app/Contents/MacOS/zentrel"},
        {100, 500, "/opt/Old.app/Contents/MacOS/zentrel"},
        {8, 500, ours.exe},
    };
    EXPECT_EQ(oldPIDs(processes, 500, ours), (std::vector<pid_t>{1, 2, 4}));
    EXPECT_EQ(oldPIDs(processes, 500, {100, 0, ours.exe}), (std::vector<pid_t>{1, 2, 4, 99}))
        << "a parent that does not watch us is an old agent like any other";
}

class Legacy : public ::testing::Test {
protected:
    // Swaps the fake for the real system part, so that processes and the Trash are real, and
    // clears both variables in case the calling environment sets them.
    void SetUp() override {
        native::install({.system = native::realSystem()});
        ::unsetenv("ZENTREL_NO_LEGACY");
        ::unsetenv("TOLVANE_WATCHDOG");
    }
    // Puts the fakes back for the tests that follow in this process.
    void TearDown() override { native::install(fake::all()); }
    std::string apps() const { return sandbox.home() + "/Applications"; }
    std::string oldBundle() const { return apps() + "/Помощник печати Tolvane.app"; }
    pid_t start(const std::string& path, const std::string& argv0 = "") { return old.start(path, argv0); }
    int endedBy(pid_t pid, bool wait) { return old.endedBy(pid, wait); }

    // Declared before old and so destroyed after it: the process helper is gone before the folder
    // its programs were started from.
    testkit::Sandbox sandbox;
    installtest::OldProcesses old;
};

TEST_F(Legacy, StopsOldAgentsAndTrashesTheOldBundle) {
    pid_t inOldBundle = start(oldBundle() + "/Contents/MacOS/zentrel");
    pid_t elsewhere = start(sandbox.home() + "/Other place/Any.app/Contents/MacOS/zentrel");
    // Its file is deleted while it runs. Linux then marks the path of the executable as deleted,
    // and the process must still be recognised as an old agent.
    pid_t gone = start(sandbox.home() + "/Gone.app/Contents/MacOS/zentrel");
    fs::remove(sandbox.home() + "/Gone.app/Contents/MacOS/zentrel");
    // Near misses that must live on. The first only claims an old path in argv[0] while running
    // another file; the second has a longer name, and the third is in no bundle.
    const pid_t alone[] = {
        start(sandbox.home() + "/bin/sleeper", sandbox.home() + "/Fake.app/Contents/MacOS/zentrel"),
        start(sandbox.home() + "/Tool.app/Contents/MacOS/zentrel-tool"),
        start(sandbox.home() + "/bin/zentrel"),
    };

    EXPECT_EQ(stopLegacy(), "");
    for (pid_t pid : {inOldBundle, elsewhere, gone}) {
        SCOPED_TRACE(pid);
        EXPECT_EQ(endedBy(pid, true), SIGTERM);
    }
    for (pid_t pid : alone) {
        SCOPED_TRACE(pid);
        // Asked without waiting, and after the old agents have ended; 0 means that no signal ended
        // this one.
        EXPECT_EQ(endedBy(pid, false), 0);
    }
    EXPECT_FALSE(fs::exists(oldBundle()));
    // A separate tool lists the Trash, so the entry must record the original path in the form that
    // other programs read.
    std::string listed = testkit::runChild("/usr/bin/trash-list", {}).out;
    EXPECT_THAT(listed, HasSubstr(" " + oldBundle() + "\n"));
}

// The old bundle is a link here. The link itself has to land in the Trash, and the folder it
// points to must stay.
TEST_F(Legacy, ALinkedOldBundleGoesAsALink) {
    fs::create_directories(sandbox.path("real/Old.app"));
    fs::create_directories(apps());
    fs::create_directory_symlink(sandbox.path("real/Old.app"), oldBundle());
    EXPECT_EQ(stopLegacy(), "");
    EXPECT_TRUE(fs::is_symlink(install::homeTrash() + "/files/Помощник печати Tolvane.app"));
    EXPECT_TRUE(fs::exists(sandbox.path("real/Old.app")));
}

TEST_F(Legacy, NotesAndSwitches) {
    struct Case {
        const char* name;
        bool entry, shortcut, bundle, trashBroken, noLegacy;
        const char* note;
        bool bundleStays;
    };
    // In the third row both notes apply and the bundle's wins. In the switched-off row the entry
    // still goes and the shortcut note still comes, while the bundle stays without a note of its
    // own.
    const Case cases[] = {
        {"nothing old", false, false, false, false, false, "", false},
        {"shortcut", false, true, false, false, false, kShortcutNote, false},
        {"untrashable bundle beats the shortcut", false, true, true, true, false, kBundleNote, true},
        {"switched off", true, true, true, false, true, kShortcutNote, true},
        {"entry only", true, false, false, false, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one sandbox, so files from the row before would otherwise count as old
        // leftovers in this one.
        fs::remove_all(sandbox.home());
        fs::create_directories(sandbox.dataDir());
        if (c.entry)
            sandbox.write(plistPath(), "[Desktop Entry]\nType=Application\nName=old\nExec=zentrel\n");
        if (c.shortcut) sandbox.write(apps() + "/Удалить Помощник печати Tolvane.command", "#!/bin/sh\n");
        if (c.bundle) sandbox.write(oldBundle() + "/Contents/Info.plist", "");
        // A plain file in the place of the Trash folder makes the move fail.
        if (c.trashBroken) sandbox.write(install::homeTrash(), "not a folder");
        if (c.noLegacy) ::setenv("ZENTREL_NO_LEGACY", "1", 1);
        EXPECT_EQ(stopLegacy(), c.note);
        ::unsetenv("ZENTREL_NO_LEGACY");
        // Holds for the switched-off row too, because the entry is removed before the switch is
        // looked at.
        EXPECT_FALSE(fs::exists(plistPath()));
        EXPECT_EQ(fs::exists(oldBundle()), c.bundleStays);
        EXPECT_TRUE(fs::exists(apps() + "/Удалить Помощник печати Tolvane.command") == c.shortcut)
            << "shortcuts are the user's to remove";
    }
}

}  // namespace
}  // namespace install
