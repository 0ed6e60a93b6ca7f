// The home Trash, read back by trash-cli.
#include "native/system/trash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "testkit/child.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace native::system {
namespace {

namespace fs = std::filesystem;
using testkit::slurp;

// Each test gets its own sandbox, and trash() is where moveToTrash is expected to put things
// inside it.
class Trash : public ::testing::Test {
protected:
    std::string trash() const { return sandbox.dataHome() + "/Trash"; }
    // What trash-list reports for the home Trash, one "date time path" a line.
    std::string listed() const { return testkit::runChild("/usr/bin/trash-list", {}).out; }
    testkit::Sandbox sandbox;
};

TEST_F(Trash, MovesTheEntryAndRemembersWhereItLay) {
    const std::string old = sandbox.home() + "/Applications/Помощник печати Tolvane.app";
    // The second pass builds the same path again, with the pass number as the file's content, so
    // the checks below can tell which copy went where.
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        sandbox.write(old + "/Contents/MacOS/zentrel", std::to_string(time));
        ASSERT_TRUE(moveToTrash(old).ok());
        EXPECT_FALSE(fs::exists(old));
    }
    // The same name twice: two entries, neither over the other.
    EXPECT_EQ(slurp(trash() + "/files/Помощник печати Tolvane.app/Contents/MacOS/zentrel"), "1");
    EXPECT_EQ(slurp(trash() + "/files/Помощник печати Tolvane.app.2/Contents/MacOS/zentrel"), "2");
    std::string list = listed();
    // One line per entry, so two newlines mean that both records were found and read.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << list;
    // trash-list undoes the escaping, so the spaces and Cyrillic letters must come back exactly as
    // in old.
    EXPECT_THAT(list, HasSubstr(" " + old + "\n"));
    // Only the start of the path is compared, since the rest of it is escaped in the record.
    EXPECT_THAT(slurp(trash() + "/info/Помощник печати Tolvane.app.trashinfo"),
                HasSubstr("Path=" + sandbox.home()));
}

TEST_F(Trash, ALinkGoesAsALink) {
    sandbox.write(sandbox.path("real/Old.app/Contents/MacOS/zentrel"), "x");
    const std::string link = sandbox.home() + "/Applications/Old.app";
    // Creating a link doesn't create the folders above it.
    fs::create_directories(sandbox.home() + "/Applications");
    fs::create_directory_symlink(sandbox.path("real/Old.app"), link);
    ASSERT_TRUE(moveToTrash(link).ok());
    EXPECT_TRUE(fs::is_symlink(trash() + "/files/Old.app"));
    // The target must stay where it was: only the link moves.
    EXPECT_TRUE(fs::exists(sandbox.path("real/Old.app/Contents/MacOS/zentrel")));
    // symlink_status looks at the link itself; a plain exists would follow it to the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(Trash, FailsAndLeavesTheEntry) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> arrange;
    };
    const std::string here = sandbox.home() + "/Old.app";
    // /dev/shm is normally a file system of its own in memory, and the process ID keeps parallel
    // runs apart.
    const std::string shm = "/dev/shm/tolvane-trash-test-" + std::to_string(::getpid());
    const Case cases[] = {
        {"missing", sandbox.home() + "/Missing.app", [] {}},
        {"Trash a file", here, [&] { sandbox.write(trash(), "not a folder"); }},
        {"another file system", shm, [&] { sandbox.write(shm + "/x", "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before arrange, so the second case has an entry to move while a plain file
        // stands where the Trash folder should be.
        sandbox.write(here + "/x", "x");
        c.arrange();
        base::Error e = moveToTrash(c.path);
        EXPECT_FALSE(e.ok());
        EXPECT_FALSE(e.text().empty());
        // The missing entry has nothing to keep; the other two must still hold their file.
        if (c.path != sandbox.home() + "/Missing.app") {
            EXPECT_TRUE(fs::exists(c.path + "/x"));
        }
        // The next case must not meet the file or folders that this one left as the Trash.
        fs::remove_all(trash());
    }
    EXPECT_TRUE(fs::is_empty(sandbox.dataHome())) << "no record left of a failed move";
    // This folder lies in shared memory, so it is removed by hand.
    fs::remove_all(shm);
}

}  // namespace
}  // namespace native::system
