// A fault inside one file's way fails that file alone.
#include "drop/drop_run.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "drop/drop_conf.h"
#include "render/test_pictures.h"
#include "testkit/child.h"
#include "testkit/emulation.h"
#include "testkit/sandbox.h"
#include "testkit/sanitizer.h"
#include "testkit/text.h"

namespace drop {
namespace {

long virtualBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * ::sysconf(_SC_PAGESIZE);
}

// In a child whose address space ends 2 MB past what it uses, the bitmap of
// a 60,000,000-dot label (within the size bound) cannot be made: std::bad_alloc.
TEST(PrintDropped, AnAllocationFailureFailsThatFileAlone) {
    if (testkit::kSanitizer) GTEST_SKIP() << "a sanitizer reserves address space of its own";
    // It would bind the emulator's own memory as well.
    if (testkit::underEmulation()) GTEST_SKIP() << "qemu-user takes no address space limit (RLIMIT_AS)";
    testkit::Sandbox sandbox;
    const std::string printer = "tcp:127.0.0.1:1";
    dropConf conf;
    conf.Printer = printer;
    printers::PrinterSettings big = defaultSettings();
    big.W = 1000;
    big.H = 937.5;
    conf.Local[printer] = big;
    ASSERT_TRUE(saveDropConf(conf).ok());
    render::testing::PngSpec spec;
    spec.width = spec.height = 8;
    spec.rows.assign(64, 0);
    const std::string picture = sandbox.path("a.png");
    sandbox.write(picture, render::testing::writePNG(spec));
    const std::string notALabel = sandbox.path("b.txt");
    sandbox.write(notALabel, "hello");

    ASSERT_EQ(testkit::threadCount(), 1) << "the child prints";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlim_t cap = static_cast<rlim_t>(virtualBytes() + (2L << 20));
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
        const auto results = printDropped(core::Config{}, {picture, notALabel}, "cli");
        const bool alone = results.size() == 2 && testkit::has(results[0].Err.text(), "внутренней ошибки") &&
                           results[1].Err && !testkit::has(results[1].Err.text(), "внутренней");
        ::_exit(alone ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace drop
