#include "printers/cups.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "printers/stand_in_tools.h"
#include "testkit/text.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace printers {
namespace {

using namespace std::chrono_literals;
using testing::StandInTools;

const std::string kQueue = "Label_58";
// Answers are looked up by the full command line, so these strings have to match the arguments
// cups.cpp passes, in the same order.
const std::string kJobsCall = "lpstat -W not-completed -o Label_58";
const std::string kStateCall = "lpstat -p Label_58";
const std::string kSubmitCall = "lp -d Label_58 -o raw -t Tolvane label -";
const std::string kIdle = "printer Label_58 is idle.  enabled since Mon 01 Jan 2025 10:00:00 AM UTC\n";
// Two indented reasons, which the error texts show joined as "Paused by the user; Cover open".
const std::string kDisabled =
    "printer Label_58 disabled since Mon 01 Jan 2025 10:00:00 AM UTC -\n\tPaused by the user.\n\tCover "
    "open.\n";
const std::string kPending =
    "Label_58-17             root           1024   Mon 01 Jan 2025 10:00:01 AM UTC\n";

// Runs the print while moving the fake clock on whenever the watch sleeps,
// so the 45-second watch passes in a few real milliseconds.
PrintResult printWithClock(base::FakeClock& clock, std::string_view bytes) {
    // Only the view is copied into the thread, so the caller's bytes have to live until the print
    // is done, which the get below ensures.
    auto done = std::async(std::launch::async, [bytes] { return printCUPS(kQueue, bytes); });
    // The clock moves only while the watch is asleep, so no fake time passes while a tool runs.
    // Waiting in slices of 100 ms lets the loop notice a print that ends without sleeping again.
    while (done.wait_for(0ms) != std::future_status::ready)
        if (clock.awaitSleepers(1, 100ms)) clock.advance(500ms);
    return done.get();
}

class CupsPrint : public ::testing::Test {
protected:
    // No answer is set for the job listing: the tests count on that being an empty listing, by
    // which the job is finished at the first look.
    CupsPrint() : tools(sandbox) {
        tools.answer("lpstat -e", "Other\n" + kQueue + "\n");
        tools.answer(kStateCall, kIdle);
        tools.answer(kSubmitCall, "request id is Label_58-17 (0 file(s))\n");
    }
    testkit::Sandbox sandbox;
    StandInTools tools;
    base::FakeClock clock;
};

TEST_F(CupsPrint, FinishedJobPrintsAtOnceWithTheBytesOnStandardInput) {
    static const char kJob[] = "SIZE 58 mm,40 mm\r\nCLS\r\n\0\xff PRINT 1\r\n";
    // The minus one leaves out the literal's own closing NUL, which is not part of the job.
    const std::string bytes(kJob, sizeof kJob - 1);  // the NUL and 0xFF bytes included
    PrintResult r = printWithClock(clock, bytes);
    EXPECT_FALSE(r.error) << r.error.text();
    EXPECT_EQ(r.status, "printed (cups Label_58-17)");
    EXPECT_EQ(tools.lpInput(), bytes);
    // A job that ended by itself must not be cancelled.
    EXPECT_THAT(tools.calls(), Not(HasSubstr("cancel")));
}

TEST_F(CupsPrint, RefusalsBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::string call, text, suffix;
        std::string error;
    };
    const std::string gone =
        "Принтер \"Label_58\" больше не найден на этом компьютере: проверьте «Настройки» → «Принтеры»";
    const Case cases[] = {
        {"queue gone", "lpstat -e", "Other\n", "", gone},
        {"queue paused", kStateCall, kDisabled, "",
         "очередь CUPS \"Label_58\" остановлена: Paused by the user; Cover open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A sandbox for each case keeps the recorded calls apart, so the check for lp cannot be
        // upset by another case.
        testkit::Sandbox box;
        StandInTools own(box);
        own.answer("lpstat -e", kQueue + "\n");
        own.answer(kStateCall, kIdle);
        // Set last, so it replaces one of the two healthy answers above: the queue listing in the
        // first case, the queue state in the second.
        own.answer(c.call, c.text, c.suffix);
        // Needs no moving clock, as both refusals come before the first sleep.
        PrintResult r = printCUPS(kQueue, "PRINT 1\r\n");
        EXPECT_EQ(r.error.text(), c.error);
        EXPECT_THAT(own.calls(), Not(HasSubstr("lp -d")));
    }
}

TEST_F(CupsPrint, ImpossibleQueueNamesNeverReachTheTools) {
    // One name for each rule of plausibleQueueName: empty, a leading dash, which a tool would read
    // as an option, and then a blank or control character.
    for (const char* name : {"", "-h", "-dOther", "two words", "tab\tname", "line\nbreak", "bell\x07"}) {
        SCOPED_TRACE(name);
        PrintResult r = printCUPS(name, "PRINT 1\r\n");
        EXPECT_THAT(r.error.text(), HasSubstr("больше не найден"));
    }
    // An empty record shows that not even lpstat was run to look the name up.
    EXPECT_EQ(tools.calls(), "");
}

TEST_F(CupsPrint, SubmissionFailures) {
    struct Case {
        const char* name;
        std::string out, err, exit;
        std::string error;
    };
    // In the second case lp: stands twice: the tool's name is put before its trimmed error output,
    // which begins with the same word. With no output at all the exit code is told instead.
    const Case cases[] = {
        {"queue deleted meanwhile", "", "lp: The printer or class does not exist.\n", "1",
         "Принтер \"Label_58\" больше не найден на этом компьютере: проверьте «Настройки» → «Принтеры»"},
        {"other lp complaint", "", "  lp: Unable to connect to server  \n", "1",
         "lp: lp: Unable to connect to server"},
        {"silent failure", "", "", "3", "программа lp завершилась с кодом 3"},
        {"no request id", "job queued\n", "", "0", "CUPS не вернул номер задания: job queued\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the output, the error text and the exit code, so nothing of the case
        // before is left over.
        tools.answer(kSubmitCall, c.out);
        tools.answer(kSubmitCall, c.err, ".err");
        tools.answer(kSubmitCall, c.exit, ".exit");
        EXPECT_EQ(printCUPS(kQueue, "PRINT 1\r\n").error.text(), c.error);
    }
}

TEST_F(CupsPrint, LongOutputWithoutRequestIdIsCutTo200Characters) {
    // Of the 300 characters, the first 200 remain: all 150 of a and 50 of b.
    tools.answer(kSubmitCall, std::string(150, 'a') + std::string(150, 'b'));
    EXPECT_EQ(printCUPS(kQueue, "x").error.text(),
              "CUPS не вернул номер задания: " + std::string(150, 'a') + std::string(50, 'b'));
}

TEST_F(CupsPrint, WatchEndings) {
    struct Case {
        const char* name;
        // Answers of the job listing and the state listing from the second call on.
        std::string jobs, laterState;
        std::string error;
        bool cancelled;
    };
    // In the first case the listing is empty, so the job is done and there is nothing to cancel,
    // yet the stopped queue still makes it a failure. In the other two the job stays listed and
    // has to be cancelled.
    const Case cases[] = {
        {"finished, queue stopped after it", "", kDisabled,
         "CUPS остановил очередь \"Label_58\": Paused by the user; Cover open", false},
        {"queue stopped while waiting", kPending, kDisabled,
         "очередь CUPS \"Label_58\" остановлена, задание снято: Paused by the user; Cover open", true},
        {"stuck until the deadline", kPending, kIdle, "задание застряло в очереди CUPS \"Label_58\" и снято",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        StandInTools own(box);
        own.answer("lpstat -e", kQueue + "\n");
        // The suffix .1 answers only the first call, which is the check before submission. It has
        // to say idle, or the print would be refused and never reach the watch.
        own.answer(kStateCall + ".1", kIdle);
        own.answer(kStateCall, c.laterState);
        own.answer(kSubmitCall, "request id is Label_58-17 (0 file(s))\n");
        own.answer(kJobsCall, c.jobs);
        const auto start = base::now();
        PrintResult r = printWithClock(clock, "PRINT 1\r\n");
        EXPECT_EQ(r.error.text(), c.error);
        EXPECT_EQ(testkit::has(own.calls(), "cancel Label_58-17"), c.cancelled);
        if (c.name == std::string("stuck until the deadline")) {
            // Measured on the fake clock: the watch may not give up before its 45 seconds.
            EXPECT_GE(base::now() - start, kCupsJobLimit);
        }
    }
}

TEST_F(CupsPrint, TheWatchLimitIgnoresStepsOfTheWallClock) {
    struct Case {
        const char* name;
        base::Duration step;
        int pendingListings;  // then the job is done
        std::string error;
    };
    // Forward: a deadline on the wall clock would have passed at once, but the job is allowed to
    // end after three pending listings. Back: such a deadline would lie an hour further off, but
    // the watch must still stop after 45 seconds.
    const Case cases[] = {
        {"set forward an hour", 1h, 3, ""},
        {"set back an hour", -1h, 1000, "задание застряло в очереди CUPS \"Label_58\" и снято"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        StandInTools own(box);
        own.answer(kStateCall, kIdle);
        // Answers are numbered by call, and 200 are enough: the loop below allows about 50
        // seconds, or 100 rounds of 500 ms. When they run out, the listing is empty and the job
        // counts as done.
        for (int n = 1; n <= std::min(c.pendingListings, 200); ++n)
            own.answer(kJobsCall + "." + std::to_string(n), kPending);
        auto done =
            std::async(std::launch::async, [] { return waitCUPSJob(kQueue, "Label_58-17", kCupsJobLimit); });
        // Waits for the first pause, so the deadline is already set when the wall clock is
        // stepped.
        ASSERT_TRUE(clock.awaitSleepers(1));
        clock.stepWall(c.step);
        // At most the limit and a few pauses more of watching.
        base::Duration watched{};
        while (done.wait_for(0ms) != std::future_status::ready && watched < kCupsJobLimit + 5s)
            if (clock.awaitSleepers(1, 100ms)) clock.advance(500ms), watched += 500ms;
        if (done.wait_for(0ms) != std::future_status::ready) {
            // The watch still has to be brought to its end, because the future of std::async
            // blocks in its destructor until the thread returns. Undoing the step lets even a
            // watch on the wall clock finish.
            ADD_FAILURE() << "still watching after the limit";
            clock.stepWall(-c.step);
            while (done.wait_for(0ms) != std::future_status::ready)
                if (clock.awaitSleepers(1, 100ms)) clock.advance(500ms);
        }
        PrintResult r = done.get();
        EXPECT_EQ(r.error.text(), c.error);
        // Cancel has to run exactly when the watch reports an error.
        EXPECT_EQ(testkit::has(own.calls(), "cancel Label_58-17"), !c.error.empty());
    }
}

// A failing lpstat says nothing about the job, so each round counts it as unfinished and the
// deadline ends the watch.
TEST_F(CupsPrint, UnrunnableListingMeansNotFinishedUntilTheDeadline) {
    tools.answer(kJobsCall, "lpstat: Bad file descriptor\n", ".err");
    tools.answer(kJobsCall, "1", ".exit");
    PrintResult r = printWithClock(clock, "PRINT 1\r\n");
    EXPECT_EQ(r.error.text(), "задание застряло в очереди CUPS \"Label_58\" и снято");
}

}  // namespace
}  // namespace printers
