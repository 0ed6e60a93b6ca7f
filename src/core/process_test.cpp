#include "core/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/instance.h"
#include "testkit/child.h"
#include "testkit/emulation.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace core {
namespace {

TEST(StartDetached, NewSessionWithExactlyTheGivenEnvironment) {
    testkit::Sandbox sandbox;
    std::string out = sandbox.path("child.txt");
    auto pid =
        startDetached("/bin/sh", {"-c", "{ env; cut -d\" \" -f6 /proc/$$/stat; echo pid $$; } > \"$OUT\""},
                      {"OUT=" + out, "TOLVANE_HANDOFF=1", "PATH=/usr/bin:/bin"});
    ASSERT_TRUE(pid) << pid.error().text();
    int status = 0;
    ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
    std::string text = testkit::slurp(out);
    EXPECT_THAT(text, HasSubstr("TOLVANE_HANDOFF=1\n"));
    EXPECT_THAT(text, Not(HasSubstr("HOME=")));  // nothing inherited
    EXPECT_THAT(text, HasSubstr(std::to_string(*pid) + "\npid " + std::to_string(*pid)))
        << "the child leads its own session:\n"
        << text;

    auto missing = startDetached("/no/such/program", {}, {});
    if (testkit::underEmulation()) {
        // qemu-user runs posix_spawn's vfork as a fork: the exec error stays
        // in the child's copy of memory, and the child ends as a shell would.
        ASSERT_TRUE(missing);
        ASSERT_EQ(::waitpid(*missing, &status, 0), *missing);
        EXPECT_EQ(WEXITSTATUS(status), 127);
    } else {
        ASSERT_FALSE(missing);
        EXPECT_THAT(missing.error().text(), HasSubstr("/no/such/program"));
    }
}

TEST(StartDetached, InheritsNoDescriptorAboveTheStandardThree) {
    testkit::Sandbox sandbox;
    std::string out = sandbox.path("fds.txt");
    int open = ::dup2(1, 42);  // without close-on-exec, like an inherited lock file
    ASSERT_EQ(open, 42);
    auto pid =
        startDetached("/bin/sh", {"-c", "ls /proc/$$/fd > \"$OUT\""}, {"OUT=" + out, "PATH=/usr/bin:/bin"});
    ::close(open);
    ASSERT_TRUE(pid) << pid.error().text();
    int status = 0;
    ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
    std::string fds = testkit::slurp(out);
    EXPECT_THAT(fds, HasSubstr("0\n1\n"));
    EXPECT_THAT(fds, Not(HasSubstr("42\n")));
}

TEST(SelfPath, IsTheRunningExecutable) {
    auto self = selfPath();
    ASSERT_TRUE(self);
    EXPECT_EQ(*self, std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(self->front(), '/');
}

TEST(Instance, OnlyOneProcessHoldsTheLock) {
    testkit::Sandbox sandbox;
    ASSERT_TRUE(acquireInstance());
    EXPECT_TRUE(acquireInstance());  // already ours
    EXPECT_EQ(testkit::modeOf(sandbox.dataDir() + "/app.lock"), 0600);
    EXPECT_EQ(testkit::modeOf(sandbox.dataDir()), 0700);

    // flock locks belong to the open file, so a forked child opening the file anew is refused.
    ASSERT_EQ(testkit::threadCount(), 1) << "the child takes the lock";
    auto childTries = [] {
        pid_t pid = ::fork();
        if (pid == 0) {
            releaseInstance();  // forget the inherited handle without unlocking the parent's
            ::_exit(acquireInstance() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WEXITSTATUS(status) == 0;
    };
    EXPECT_FALSE(childTries());
    releaseInstance();
    EXPECT_TRUE(childTries());
}

}  // namespace
}  // namespace core
