#include "testkit/child.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>

#include "testkit/background.h"
#include "testkit/sandbox.h"

namespace testkit {
namespace {

constexpr int kAllocatedInAChild = 99;

pid_t testProcess() {
    static const pid_t pid = ::getpid();
    return pid;
}

TEST(RunChild, GivesTheProgramItsArgumentsEnvironmentAndFolder) {
    Sandbox box;
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> args, env;
        std::string cwd;
        int status;
        std::string out, errHas;
    };
    const Case cases[] = {
        {"output, error and status",
         "/bin/sh",
         {"-c", "echo out; echo err >&2; exit 3"},
         {},
         "",
         3,
         "out\n",
         "err"},
        {"environment added and removed",
         "/bin/sh",
         {"-c", "echo \"$A|${HOME-unset}|$ZENTREL_NO_AUTOSTART\""},
         {"A=1", "HOME"},
         "",
         0,
         "1|unset|1\n",
         ""},
        {"folder", "/bin/sh", {"-c", "pwd"}, {}, box.root(), 0, box.root() + "\n", ""},
        {"standard input is empty", "/bin/sh", {"-c", "cat; echo end"}, {}, "", 0, "end\n", ""},
        {"ended by a signal", "/bin/sh", {"-c", "kill -9 $$"}, {}, "", 128 + 9, "", ""},
        {"missing program", "/no/such/program", {}, {}, "", 127, "", "/no/such/program"},
        {"missing folder", "/bin/sh", {"-c", "pwd"}, {}, box.path("gone"), 127, "", "/bin/sh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildResult r = runChild(c.program, c.args, c.env, c.cwd);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    }
}

// A forked copy of a threaded process that allocates before its exec may
// wait for ever on a lock another thread held at the fork (as a sanitizer's
// allocator does). Here, such a copy ends at once with its own status.
TEST(RunChild, TheChildAllocatesNothingBeforeItsExec) {
    EXPECT_EQ(runChild("/bin/true", {"an argument"}, {"A=1"}).status, 0);
    Sandbox box;
    Background child("/bin/true", {"an argument"}, {"A=1"}, box.path("out.txt"));
    ASSERT_TRUE(waitUntil([&] { return !child.running(); }));
    EXPECT_EQ(child.stop(), 0);
}

TEST(Background, WritesBothStreamsToItsFile) {
    Sandbox box;
    const std::string output = box.path("out.txt");
    Background child("/bin/sh", {"-c", "echo out; echo err >&2; exit 4"}, {}, output);
    ASSERT_TRUE(waitUntil([&] { return !child.running(); }));
    EXPECT_EQ(child.stop(), 4);
    EXPECT_EQ(slurp(output), "out\nerr\n");

    Background missing("/no/such/program", {}, {}, output);
    EXPECT_FALSE(missing.running());
    EXPECT_EQ(missing.stop(), 127);
}

TEST(ProgramOf, IsTheProgramAProcessWasStartedFromWithLinksResolved) {
    namespace fs = std::filesystem;
    Sandbox box;
    fs::create_directories(box.path("bin"));
    const std::string copy = box.path("bin/napper");
    fs::copy_file("/bin/sleep", copy);
    fs::create_symlink(copy, box.path("nap"));
    const std::string program = fs::canonical(copy).string();
    const std::string folder = fs::canonical(box.path("bin")).string();

    Background child(box.path("nap"), {"1000"}, {}, box.path("out.txt"));
    // Until its exec the child runs this program.
    ASSERT_TRUE(waitUntil([&] { return programOf(child.pid()) == program; })) << programOf(child.pid());
    EXPECT_EQ(processesRunningFrom(folder), std::vector<pid_t>{child.pid()});
    EXPECT_EQ(programOf(::getpid()), fs::canonical("/proc/self/exe").string());
    child.stop();
    EXPECT_EQ(programOf(child.pid()), "") << "reaped";
    EXPECT_EQ(processesRunningFrom(folder), std::vector<pid_t>{});
}

}  // namespace
}  // namespace testkit

// Outside any test: the operators every allocation of this program uses.
// Kept out of line, so the compiler does not pair a new with free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (::getpid() != testkit::testProcess()) ::_exit(testkit::kAllocatedInAChild);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
