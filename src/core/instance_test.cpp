/*
 * Checks which of two lock files makes a process the running instance: "app.lock" in the data
 * folder or, when that one cannot be used, one in the runtime folder. The fixture points
 * XDG_RUNTIME_DIR into a sandbox, the cases spoil or occupy one place or both, and the calls under
 * test work with what is left. The lock taken belongs to the whole process, so it is released
 * before the next case or test starts.
 */
#include "core/instance.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "base/files.h"
#include "core/data_dir.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace core {
namespace {

// Another process's hold on a lock file: flock conflicts between two open
// files even inside one process.
class OtherHolder {
public:
    explicit OtherHolder(const std::string& path) {
        // O_CREAT makes the file but not its folder. A failed open leaves -1, which flock refuses,
        // so the expectation below catches both failures.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0) << path;
    }
    // Closing the only descriptor of this open file drops the lock with it.
    ~OtherHolder() { ::close(m_fd); }

private:
    int m_fd = -1;
};

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_oldRuntime = old;
        ::setenv("XDG_RUNTIME_DIR", sandbox.path("run").c_str(), 1);
        ASSERT_FALSE(base::mkdirAll(sandbox.path("run"), 0700));
    }
    void TearDown() override {
        // Done while the sandbox still exists: members are destroyed only after TearDown.
        releaseInstance();
        if (m_oldRuntime.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    }
    testkit::Sandbox sandbox;

private:
    std::string m_oldRuntime;
};

TEST_F(InstanceLockTest, TakesTheDataFolderLockOrTheRuntimeOne) {
    struct Case {
        const char* name;
        std::function<void(testkit::Sandbox&)> prepare;
        const char* heldBy;  // the file another instance holds, "" for none
        InstanceLock::State state;
        std::vector<std::string> named;  // in the problem
    };
    // A folder cannot be opened as a lock file, which drives takeInstance on to the runtime
    // folder.
    auto lockFolder = [](testkit::Sandbox&) { ASSERT_FALSE(base::mkdirAll(dataFile("app.lock"))); };
    const Case cases[] = {
        {"data folder", [](testkit::Sandbox&) {}, "", InstanceLock::Ours, {}},
        {"held in the data folder", [](testkit::Sandbox&) {}, "data", InstanceLock::HeldElsewhere, {}},
        {"app.lock is a folder", lockFolder, "", InstanceLock::Ours, {}},
        {"app.lock is a link",
         [](testkit::Sandbox& box) {
             // The link's target does not exist, so creating through it would make elsewhere.lock;
             // the end of the loop looks for that.
             ASSERT_EQ(::symlink(box.path("elsewhere.lock").c_str(), dataFile("app.lock").c_str()), 0);
         },
         "",
         InstanceLock::Ours,
         {}},
        {"held in the runtime folder", lockFolder, "run", InstanceLock::HeldElsewhere, {}},
        {"no lock at all",
         [&](testkit::Sandbox& box) {
             // Both places are spoilt: a folder sits where the first lock file goes, a plain file
             // where the second one's folder goes.
             lockFolder(box);
             box.write(box.path("run/tolvane"), "");
         },
         "",
         InstanceLock::Unavailable,
         {"app.lock", "run/tolvane"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        ::setenv("XDG_RUNTIME_DIR", box.path("run").c_str(), 1);
        ASSERT_FALSE(base::mkdirAll(box.path("run"), 0700));
        ASSERT_FALSE(base::mkdirAll(appDir(), 0700));
        c.prepare(box);
        // Lives to the end of the iteration, so acquireInstance below meets the same hold as
        // takeInstance.
        std::unique_ptr<OtherHolder> other;
        if (std::string(c.heldBy) == "data") other = std::make_unique<OtherHolder>(dataFile("app.lock"));
        if (std::string(c.heldBy) == "run") {
            ASSERT_FALSE(base::mkdirAll(box.path("run/tolvane"), 0700));
            other = std::make_unique<OtherHolder>(box.path("run/tolvane/app.lock"));
        }
        const InstanceLock got = takeInstance();
        EXPECT_EQ(got.state, c.state) << got.problem;
        for (const auto& n : c.named) EXPECT_THAT(got.problem, HasSubstr(n));
        if (c.state == InstanceLock::Ours) {
            EXPECT_EQ(takeInstance().state, InstanceLock::Ours) << "confirmed while held";
            // With the data folder's lock taken the runtime folder is not even made, hence -1;
            // otherwise it is made for its owner alone.
            EXPECT_EQ(testkit::modeOf(box.path("run/tolvane")),
                      std::string(c.name) == "data folder" ? -1 : 0700);
        }
        // Unavailable still answers true: only a lock held by another instance turns the program
        // away.
        EXPECT_EQ(acquireInstance(), c.state != InstanceLock::HeldElsewhere);
        releaseInstance();
        EXPECT_FALSE(base::pathExists(box.path("elsewhere.lock"))) << "nothing is made through a link";
    }
}

TEST_F(InstanceLockTest, RuntimeFolderFallsBackToOneOfOursUnderTmp) {
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(runtimeLockDir(), "/tmp/tolvane-" + std::to_string(::geteuid()));
    ::setenv("XDG_RUNTIME_DIR", "relative/run", 1);
    EXPECT_EQ(runtimeLockDir(), "/tmp/tolvane-" + std::to_string(::geteuid())) << "only an absolute folder";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/5", 1);
    EXPECT_EQ(runtimeLockDir(), "/run/user/5/tolvane");
}

TEST_F(InstanceLockTest, RuntimeFolderThatIsNotOursIsRefused) {
    ASSERT_FALSE(base::mkdirAll(dataFile("app.lock")));
    ASSERT_EQ(::symlink(sandbox.path("elsewhere").c_str(), sandbox.path("run/tolvane").c_str()), 0);
    // The target is a real folder made by this user, so following the link would work; the refusal
    // comes from the link itself.
    ASSERT_FALSE(base::mkdirAll(sandbox.path("elsewhere")));
    const InstanceLock got = takeInstance();
    EXPECT_EQ(got.state, InstanceLock::Unavailable);
    EXPECT_THAT(got.problem, HasSubstr("run/tolvane"));
    EXPECT_FALSE(base::pathExists(sandbox.path("elsewhere/app.lock")));
}

}  // namespace
}  // namespace core
