/*
 * Checks that a pause raised on one thread can be ended from another, and that a print waiting for
 * the lock then goes through.
 */
#include "printers/print_lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace printers {
namespace {

TEST(Work, AnyTaskEndsThePause) {
    std::thread([] { pauseWork(); }).join();
    EXPECT_TRUE(workPaused());
    bool printed = false;
    std::thread print([&] {
        std::lock_guard lock(printLock());  // waits out the pause
        printed = true;
    });
    std::thread([] { resumeWork(); }).join();
    print.join();
    EXPECT_TRUE(printed);
    EXPECT_FALSE(workPaused());
}

}  // namespace
}  // namespace printers
