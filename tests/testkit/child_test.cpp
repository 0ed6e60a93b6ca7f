#include "testkit/child.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "testkit/background.h"
#include "testkit/sandbox.h"

namespace testkit {
namespace {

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

// The tests start programs while their servers' threads run. A child made
// by fork that allocated before its exec could wait for ever on a lock such
// a thread held at the fork (as a sanitizer's allocator does).
TEST(RunChild, StartsWhileAnotherThreadAllocates) {
    std::atomic<bool> done = false;
    std::thread busy([&] {
        std::vector<std::unique_ptr<char[]>> blocks;
        while (!done) {
            blocks.push_back(std::make_unique<char[]>(4096));
            if (blocks.size() == 64) blocks.clear();
        }
    });
    int started = 0;
    for (int i = 0; i < 200; ++i) started += runChild("/bin/true", {}).status == 0;
    done = true;
    busy.join();
    EXPECT_EQ(started, 200);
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

}  // namespace
}  // namespace testkit
