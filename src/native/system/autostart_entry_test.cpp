// The autostart entry over real files in a temporary home, checked by
// desktop-file-validate where the agent writes it.
#include "native/system/autostart_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/data_dir.h"
#include "core/process.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"

namespace native::system {
namespace {

namespace fs = std::filesystem;
using testkit::slurp;

// Gives each test a fresh sandbox with programs in the states an entry can point at: installed and
// trashed exist and can be run, notExecutable exists without the right to run, and gone is a path
// where nothing is created.
class AutostartEntry : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& p : {installed, trashed}) {
            sandbox.write(p, "#!/bin/sh\n");
            ::chmod(p.c_str(), 0755);
        }
        sandbox.write(notExecutable, "");
    }
    std::string entry() const { return core::autostartEntry(); }
    // An entry that starts program as `autostart` writes it, with more lines.
    static std::string startingEntry(const std::string& program, const std::string& more = "") {
        // Spells out the text instead of calling the code under test, so a change in what
        // registering writes shows up as a difference. TryExec takes the bare path, while Exec
        // quotes it as one argument after env and its setting.
        return "[Desktop Entry]\nType=Application\nName=Tolvane\nTryExec=" + program +
               "\nExec=env ZENTREL_LAUNCHED_AT_LOGIN=1 \"" + program + "\"\n" + more;
    }
    // Returns the validator's output rather than a yes or no, so comparing it with "" prints the
    // complaint when a test fails.
    std::string validated() const {
        auto r = testkit::runChild("/usr/bin/desktop-file-validate", {entry()});
        return r.status == 0 ? "" : r.out + r.err;
    }

    // Declared before the paths because members are initialised in order of declaration and the
    // paths are built from it.
    testkit::Sandbox sandbox;
    const std::string installed = sandbox.home() + "/Applications/Tolvane.app/Contents/MacOS/Tolvane";
    const std::string trashed = sandbox.dataHome() + "/Trash/files/Tolvane.app/Contents/MacOS/Tolvane";
    const std::string gone = sandbox.home() + "/Old/Tolvane.app/Contents/MacOS/Tolvane";
    const std::string notExecutable = sandbox.path("plain-file");
};

TEST_F(AutostartEntry, StatusFollowsWhatTheSessionWouldStart) {
    struct Case {
        const char* name;
        std::string text;  // "" : no entry
        int status;
    };
    const std::string head = "[Desktop Entry]\nType=Application\nName=Tolvane\n";
    // The program is judged before the switch: "switched off and gone" gives 3, not 2. TryExec and
    // Exec must both lead to an executable file. In "env -u X A=1 program" the -u takes X with it
    // and A=1 is a setting, so the program is the first argument after them. A bare "sh" is looked
    // up in PATH.
    const Case cases[] = {
        {"none", "", 0},
        {"ours", startingEntry(installed), 1},
        {"hidden", startingEntry(installed, "Hidden=true\n"), 2},
        {"gnome switch", startingEntry(installed, "X-GNOME-Autostart-enabled=false\n"), 2},
        {"switched on again", startingEntry(installed, "X-GNOME-Autostart-enabled=true\n"), 1},
        {"TryExec gone", startingEntry(gone), 3},
        {"switched off and gone", startingEntry(gone, "Hidden=true\n"), 3},
        {"no TryExec, env program gone", head + "Exec=env ZENTREL_LAUNCHED_AT_LOGIN=1 \"" + gone + "\"\n", 3},
        {"no TryExec, program gone", head + "Exec=" + gone + " --flag\n", 3},
        {"no TryExec, program there", head + "Exec=env -u X A=1 \"" + installed + "\"\n", 1},
        {"TryExec there, Exec's program gone", head + "TryExec=" + installed + "\nExec=" + gone + "\n", 3},
        {"program not executable", head + "Exec=" + notExecutable + "\n", 3},
        {"program by name on PATH", head + "Exec=sh -c true\n", 1},
        {"unknown name", head + "Exec=no-such-tolvane-tool\n", 3},
        {"no Exec", head, 3},
        {"no entry group", "[Other]\nExec=" + installed + "\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, so that "none" really starts without an entry.
        fs::remove(entry());
        if (!c.text.empty()) sandbox.write(entry(), c.text);
        EXPECT_EQ(entryStatus(entry()), c.status);
    }
    // The file from the last case must go first, as a folder cannot be created over it. The path
    // then exists but cannot be read as a file, so the status is 3 rather than the 0 of a missing
    // entry.
    fs::remove(entry());
    fs::create_directories(entry());
    EXPECT_EQ(entryStatus(entry()), 3) << "a folder where the entry should be";
}

TEST_F(AutostartEntry, RegisteringKeepsWhatTheUserAdded) {
    // Registering writes the path of the running program, which here is the test's own executable.
    // It exists and can be run, so a registered entry counts as startable.
    auto self = core::selfPath();
    ASSERT_TRUE(self);
    const std::string ourLines =
        "TryExec=" + *self + "\nExec=env ZENTREL_LAUNCHED_AT_LOGIN=1 \"" + *self + "\"\n";
    struct Case {
        const char* name;
        std::string before;  // "" : no entry
        std::string after;
        int status;
    };
    // Keys already present change in their own line, and missing ones go right below the header.
    // In the switch case Type, Name and TryExec are therefore added on top, while Exec is replaced
    // where it stood. An existing Name is kept. The action group's Exec stays too, since the scan
    // ends at the next header. Text without the main group is dropped whole.
    const Case cases[] = {
        {"none", "", "[Desktop Entry]\nType=Application\nName=Tolvane\n" + ourLines, 1},
        {"the user's keys and comments",
         "# started after the panel\n[Desktop Entry]\nName=Печать "
         "этикеток\nComment=labels\nComment[ru]=этикетки\n"
         "Actions=quiet;\nTryExec=" +
             gone + "\n# mine\nX-GNOME-Autostart-Delay=10\nExec=" + gone +
             "\n"
             "Type=Application\n[Desktop Action quiet]\nName=Тихо\nExec=/bin/true\n",
         "# started after the panel\n[Desktop Entry]\nName=Печать "
         "этикеток\nComment=labels\nComment[ru]=этикетки\n"
         "Actions=quiet;\nTryExec=" +
             *self + "\n# mine\nX-GNOME-Autostart-Delay=10\nExec=env ZENTREL_LAUNCHED_AT_LOGIN=1 \"" + *self +
             "\"\nType=Application\n[Desktop Action quiet]\nName=Тихо\nExec=/bin/true\n",
         1},
        {"the user's switch", "[Desktop Entry]\nExec=" + gone + "\nX-GNOME-Autostart-enabled=false\n",
         "[Desktop Entry]\nType=Application\nName=Tolvane\nTryExec=" + *self +
             "\nExec=env ZENTREL_LAUNCHED_AT_LOGIN=1 \"" + *self + "\"\nX-GNOME-Autostart-enabled=false\n",
         2},
        {"no entry group", "garbage\n", "[Desktop Entry]\nType=Application\nName=Tolvane\n" + ourLines, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(entry());
        if (!c.before.empty()) sandbox.write(entry(), c.before);
        Outcome o = registerEntry();
        EXPECT_TRUE(o.error.ok()) << o.error.text();
        // Registering does not undo the user's switch: the entry now starts this program, yet the
        // status is still 2.
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(slurp(entry()), c.after);
        EXPECT_EQ(validated(), "");
        // Only the owner may read or write the entry.
        EXPECT_EQ(testkit::modeOf(entry()), 0600);
        // Registering must be repeatable: the second run finds all its keys present, so nothing is
        // added twice and the text stays the same.
        EXPECT_EQ(registerEntry().status, c.status);
        EXPECT_EQ(slurp(entry()), c.after) << "a second registration changes nothing";
    }
}

TEST_F(AutostartEntry, ACopyLeavingTakesOnlyItsOwnOrADeadEntry) {
    struct Case {
        const char* name;
        std::string text;  // "" : no entry
        bool removed;
        int status;  // after
    };
    // What decides is the program the entry starts. The leaving copy's own entry goes, with or
    // without TryExec, and so does one whose program no longer exists. An entry of the installed
    // copy stays even when switched off, with its status 2 reported.
    const Case cases[] = {
        {"starts the leaving copy", startingEntry(trashed), true, 0},
        {"starts the installed copy", startingEntry(installed), false, 1},
        {"installed copy, switched off", startingEntry(installed, "Hidden=true\n"), false, 2},
        {"starts a program that is gone", startingEntry(gone), true, 0},
        {"no TryExec, the leaving copy",
         "[Desktop Entry]\nType=Application\nName=Tolvane\nExec=\"" + trashed + "\"\n", true, 0},
        {"none", "", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(entry());
        if (!c.text.empty()) sandbox.write(entry(), c.text);
        Outcome o = unregisterEntryOf(trashed);
        EXPECT_TRUE(o.error.ok()) << o.error.text();
        EXPECT_EQ(o.status, c.status);
        // A file should remain only if the case wrote one and did not expect its removal; for
        // "none" both sides are false.
        EXPECT_EQ(fs::exists(entry()), !c.text.empty() && !c.removed);
        if (!c.text.empty() && !c.removed) {
            // An entry that stays must also stay unchanged, byte for byte.
            EXPECT_EQ(slurp(entry()), c.text);
        }
    }
    fs::remove(entry());
    fs::create_directories(entry());
    EXPECT_EQ(unregisterEntryOf(trashed).status, 3) << "an entry that cannot be read names no program";
    // The call returns before it tries to delete anything, so the folder is still there.
    EXPECT_TRUE(fs::is_directory(entry()));
}

}  // namespace
}  // namespace native::system
