/*
 * Runs prune on real files in a sandbox folder and checks both which paths stay in the state's
 * list and which files stay on disk. The fixture's kept writes a file and returns its full path,
 * the form in which the list holds it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backup/state.h"
#include "backup/take.h"
#include "base/files.h"
#include "testkit/sandbox.h"

namespace backup {
namespace {

class Prune : public ::testing::Test {
protected:
    std::string kept(const std::string& name) {
        std::string path = dir + "/" + name;
        sandbox.write(path, "zip " + name);
        return path;
    }
    // Must stay declared before dir, whose initializer calls sandbox.path: members are built in
    // this order.
    testkit::Sandbox sandbox;
    const std::string dir = sandbox.path("copies");
};

TEST_F(Prune, KeepsTheNewestAndDeletesOnlyOurOldest) {
    struct Case {
        const char* label;
        int keep, files, left;
    };
    const Case cases[] = {{"keep 2 of 3", 2, 3, 2}, {"keep 0 means 7", 0, 9, 7}, {"under keep", 5, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        backupState s;
        s.Files.emplace();
        for (int i = 0; i < c.files; ++i) s.Files->push_back(kept("b" + std::to_string(i) + ".zip"));
        // Lies in the same folder but is not in the list, so prune must leave it alone in each
        // case.
        const std::string mine = kept("мой отчёт.xlsx");
        const auto all = *s.Files;
        prune(s, c.keep);
        // The list runs oldest first, so the survivors are its tail: with 9 files and 7 left,
        // b2.zip to b8.zip.
        const std::vector<std::string> newest(all.end() - c.left, all.end());
        EXPECT_EQ(*s.Files, newest);
        for (const auto& path : all)
            EXPECT_EQ(base::pathExists(path), std::find(newest.begin(), newest.end(), path) != newest.end())
                << path;
        EXPECT_TRUE(base::pathExists(mine));
    }
}

TEST_F(Prune, DropsWhatIsGoneOrNotOursAndDeletesNeither) {
    const std::string gone = dir + "/gone.zip";
    const std::string user = kept("user.txt");
    const std::string link = dir + "/link.zip";
    ASSERT_EQ(::symlink(user.c_str(), link.c_str()), 0);
    const std::string folder = dir + "/folder.zip";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string hidden = kept(".hidden");
    const std::string newest = kept("new.zip");
    backupState s;
    // With keep 1 the first four leave the list, yet none is deleted: one is missing, two are not
    // regular files, and .hidden fails safeName.
    s.Files = {gone, link, folder, hidden, newest};
    prune(s, 1);
    EXPECT_EQ(*s.Files, std::vector<std::string>{newest});
    struct stat st {};
    EXPECT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(base::pathExists(user));
    EXPECT_TRUE(base::pathExists(folder));
    EXPECT_TRUE(base::pathExists(hidden));
}

TEST_F(Prune, NeverFilledListStaysNull) {
    backupState s;
    prune(s, 1);
    EXPECT_FALSE(s.Files.has_value());
}

}  // namespace
}  // namespace backup
