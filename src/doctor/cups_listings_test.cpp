// The doctor over every CUPS queue with stand-in tools on PATH: each
// listing runs once whatever the number of queues, each queue's findings
// come from its own lines of the whole listings, and an lpstat that hangs or
// writes without end costs the run one limit.
#include <gtest/gtest.h>
#include <signal.h>

#include <future>

#include "doctor/cups_check.h"
#include "doctor/examine.h"
#include "printers/stand_in_tools.h"
#include "testkit/background.h"
#include "testkit/child.h"

namespace doctor {
namespace {

using namespace std::chrono_literals;
using printers::testing::StandInTools;

// Only filler in the state and acceptance lines, where no check reads the time. The job lines
// below use the 24-hour form that parseJobTime() expects.
const std::string kSince = "since Mon 01 Jan 2026 10:00:00 AM UTC";

std::string queue(int i) { return "Label-" + std::to_string(i); }

// What the doctor says about the printer: the first finding that did not
// pass, else "ok".
std::map<std::string, std::string> decidingProblems(const std::vector<Finding>& found) {
    std::map<std::string, std::string> out;
    for (const auto& f : found) {
        // The first finding of a printer enters "ok", and only an "ok" can be overwritten: a pass,
        // then problem A, then problem B leaves A.
        auto [it, added] = out.try_emplace(f.PrinterID, "ok");
        if (f.verdict != Verdict::Ok && it->second == "ok") it->second = f.Problem;
    }
    return out;
}

TEST(CupsListings, ManyQueuesAreListedOnceAndEachReadFromItsOwnLines) {
    testkit::Sandbox box;
    StandInTools tools(box);
    ::setenv("ZENTREL_USB_DIRECT", "0", 1);
    // Enough queues that a run per queue would stand out in the logged calls, and enough for names
    // where one is the start of another, such as Label-1 and Label-10.
    constexpr int kQueues = 300;
    std::string queues, devices, states, accepting, jobs, longListing;
    for (int i = 0; i < kQueues; ++i) {
        const std::string q = queue(i);
        queues += q + "\n";
        devices += "device for " + q + ": socket://10.0.0." + std::to_string(i % 250) + "\n";
        // Three queues get one oddity each; Label-9 gets its jobs separately below, and the rest
        // should come out fine.
        const bool off = i == 5, closed = i == 7, ppd = i == 11;
        // The reason stands on an indented line of its own, so it must stay with Label-5 and not
        // pass to Label-6.
        states += off ? "printer " + q + " disabled " + kSince + " -\n\tPaper out.\n"
                      : "printer " + q + " is idle.  enabled " + kSince + "\n";
        accepting += closed ? q + " not accepting requests " + kSince + " -\n\tNo labels\n"
                            : q + " accepting requests " + kSince + "\n";
        // Every queue has indented lines here, but only Label-11 has the "Interface:" line that
        // marks a driver.
        longListing += "printer " + q + " is idle.  enabled " + kSince + "\n\tDescription: " + q + "\n" +
                       (ppd ? "\tInterface: /etc/cups/ppd/" + q + ".ppd\n" : "") + "\tOn fault: no alert\n";
    }
    // Label-9 and Label-90 share a prefix; only Label-9 has jobs.
    jobs =
        "Label-9-17              root           1024   Mon Jan  1 10:00:00 2024\n"
        "Label-9-18              root           1024   Mon Jan  1 10:05:00 2024\n";
    // The answers are given for whole command lines, none of which names a queue.
    tools.answer("lpstat -r", "scheduler is running\n");
    tools.answer("lpstat -e", queues);
    tools.answer("lpstat -v", devices);
    tools.answer("lpstat -p", states);
    tools.answer("lpstat -a", accepting);
    tools.answer("lpstat -W not-completed -o", jobs);
    tools.answer("lpstat -l -p", longListing);

    // The empty configuration names no printers, so the queues can only come from the listings.
    const auto found = decidingProblems(examinePrinters(core::Config{}));
    ::unsetenv("ZENTREL_USB_DIRECT");

    // The first three runs are the constructor's and the other four are those of listDetails(). A
    // queue name at the end of a line, or a repeated line, would mean that queues are being asked
    // about one by one.
    EXPECT_EQ(tools.calls(),
              "lpstat -e\nlpstat -v\nlpstat -r\nlpstat -p\nlpstat -a\n"
              "lpstat -W not-completed -o\nlpstat -l -p\n");
    // The text for Label-9 stops before the age, which depends on the real clock in this test;
    // that is why the loop compares only beginnings.
    const std::map<std::string, std::string> odd = {
        {"cups:Label-5", "Очередь \"Label-5\" остановлена: Paper out"},
        {"cups:Label-7", "Очередь \"Label-7\" не принимает задания: No labels"},
        {"cups:Label-9", "В очереди \"Label-9\" не напечатано заданий: 2, самое старое ждёт "},
        {"cups:Label-11",
         "У очереди \"Label-11\" есть драйвер: принтер этикеток может получить картинку "
         "вместо команд TSPL/ZPL"},
    };
    int fine = 0;
    for (int i = 0; i < kQueues; ++i) {
        const std::string id = "cups:" + queue(i);
        SCOPED_TRACE(id);
        auto it = found.find(id);
        ASSERT_NE(it, found.end());
        if (auto want = odd.find(id); want != odd.end())
            EXPECT_TRUE(it->second.starts_with(want->second)) << it->second;
        else
            fine += it->second == "ok";
    }
    // 300 queues less the 4 odd ones leaves 296 that must say "ok".
    EXPECT_EQ(fine, kQueues - static_cast<int>(odd.size()));
}

TEST(CupsListings, AnLpstatThatHangsOrFloodsCostsTheDoctorOneRun) {
    // calls is the exact log of lpstat arguments. A scheduler of none means that no finding about
    // the scheduler may appear.
    struct Case {
        const char* name;
        std::string body;  // after logging the call and writing its process ID
        bool hangs;        // else it must end on its output alone, the clock standing still
        std::string calls;
        std::optional<Finding> scheduler;
    };
    // After a hang only "-e" is logged, because the scheduler query is answered without starting
    // lpstat again. After a flood "-r" does run, since that failure is not a timeout. "-v" is
    // skipped in both, as it follows only a successful "-e".
    const Case cases[] = {
        {"never exits", "exec sleep 1000\n", true, "-e\n",
         warning("cups", "планировщик печати CUPS", "Планировщик печати CUPS не отвечает",
                 "Перезапустите его: sudo systemctl restart cups", "CUPS не отвечает")},
        {"closes its outputs and never exits", "exec >&- 2>&-; exec sleep 1000\n", true, "-e\n",
         warning("cups", "планировщик печати CUPS", "Планировщик печати CUPS не отвечает",
                 "Перезапустите его: sudo systemctl restart cups", "CUPS не отвечает")},
        // Output that no CUPS gives is taken as no CUPS at all.
        {"writes without end", "exec yes Label_58\n", false, "-e\n-r\n", std::nullopt},
        {"20 MiB of binary", "exec head -c 20971520 /dev/urandom\n", false, "-e\n-r\n", std::nullopt},
    };
    // Time moves only when the test advances it, so a limit counted in this clock passes without
    // real waiting.
    base::FakeClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        StandInTools tools(box);
        const std::string pidFile = box.path("lpstat.pid"), log = box.path("lpstat.log");
        // The script writes its own process ID and then uses exec, which keeps that ID, so the
        // file names the process that really sleeps or writes.
        box.write(tools.dir() + "/lpstat",
                  "#!/bin/sh\necho \"$*\" >> '" + log + "'\necho $$ > '" + pidFile + "'\n" + c.body);
        ::setenv("ZENTREL_USB_DIRECT", "0", 1);
        // Runs on another thread because the examination blocks while this one has to move the
        // clock.
        auto run = std::async(std::launch::async, [] { return examinePrinters(core::Config{}); });
        // Each real wait of 5 ms moves a hanging case on by one second. In the other cases the
        // clock stands still, so a run that relied on the time limit would never finish.
        while (run.wait_for(5ms) != std::future_status::ready)
            if (c.hangs) clock.advance(1s);
        const std::vector<Finding> found = run.get();
        // The hung mark passes before the next case.
        clock.advance(2min);
        ::unsetenv("ZENTREL_USB_DIRECT");
        EXPECT_EQ(testkit::slurp(log), c.calls);
        EXPECT_TRUE(testkit::waitUntil([&] { return testkit::processEnded(pidFile); }, 5s));
        auto scheduler = std::find_if(found.begin(), found.end(),
                                      [](const Finding& f) { return f.Check == "планировщик печати CUPS"; });
        ASSERT_EQ(scheduler != found.end(), c.scheduler.has_value());
        // With no finding expected, scheduler is the end iterator and must not be dereferenced.
        if (!c.scheduler) continue;
        EXPECT_EQ(scheduler->verdict, c.scheduler->verdict);
        EXPECT_EQ(scheduler->Problem, c.scheduler->Problem);
        EXPECT_EQ(scheduler->Fix, c.scheduler->Fix);
        EXPECT_EQ(scheduler->Evidence, c.scheduler->Evidence);
    }
}

}  // namespace
}  // namespace doctor
