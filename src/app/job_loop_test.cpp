/*
 * Runs the paired agent against a demo service and a test printer, and checks that queued jobs
 * print once and are reported, that failures reach the status line, that failed polls back off and
 * that settings and features are taken in. The loop runs in its own task on a clock the test
 * moves. So a test waits until the loop sleeps, changes something on the service, advances the
 * clock and then looks at what the service, the printer and the files received. State shared with
 * the loop is read under a.mu. The last test calls handle directly, without the loop.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "app/agent_fixture.h"
#include "app/flips.h"
#include "app/job.h"
#include "app/server_features.h"
#include "core/data_dir.h"
#include "core/journal.h"
#include "printers/print_lock.h"
#include "printers/run_tool.h"
#include "printers/stand_in_tools.h"
#include "testkit/log_capture.h"
#include "testkit/ports.h"
#include "testkit/private_cups.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::AgentFixture;

class JobLoop : public AgentFixture {};

const std::string kLabel =
    "SIZE 58 mm, 40 mm\r\nGAP 2 mm, 0 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"Tolvane\"\r\nPRINT 1\r\n";

// The cases build on each other: the second hands out the job of the first again, so the order of
// the table matters.
TEST_F(JobLoop, PrintsEachJobOnceAndReportsItsOutcome) {
    struct Case {
        const char* name;
        // Called only for a new job. The repeated case leaves it empty, and calling an empty
        // std::function would throw.
        std::function<std::string()> printer;
        bool again;  // the same job handed out a second time
        std::string state, printerStatus, error;
        // A running total, not a count per case: it stays at 1 because the repeat and the two
        // failures add no label.
        size_t printed;  // labels on the printer after the case
    };
    // A port nobody listens on, so the connection is refused at once instead of timing out.
    const int gone = testkit::closedPort();
    const Case cases[] = {
        {"tspl job", [&] { return printerID(); }, false, "printed", "ready", "", 1},
        {"handed out again", {}, true, "printed", "already printed (journal)", "", 1},
        {"printer not there", [&] { return "tcp:127.0.0.1:" + std::to_string(gone); }, false, "failed", "",
         "нет связи с принтером 127.0.0.1:" + std::to_string(gone) + ": соединение отклонено", 1},
        {"unknown way", [] { return std::string("lpt:1"); }, false, "failed", "",
         "агент не умеет печатать на \"lpt\"", 1},
    };
    startPaired();
    ASSERT_TRUE(clock.awaitSleepers(1)) << "queued after the first poll";
    std::string last;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.again)
            demo.requeue(last);
        else
            last = demo.queueJob(c.printer(), "tspl", kLabel);
        clock.advance(2s);  // the service's poll_every
        demo::JobRecord job = jobOnceReported(last);
        EXPECT_EQ(job.state, c.state);
        EXPECT_EQ(job.printerStatus, c.printerStatus);
        EXPECT_EQ(job.error, c.error);
        auto printed = awaitPrinted(c.printed);
        ASSERT_EQ(printed.size(), c.printed);
        EXPECT_EQ(printed[0], kLabel) << "sent byte for byte";
    }
    EXPECT_TRUE(core::journalHas("job-1"));
    // The requeued job keeps its ID, so job-2 is the third case, the one whose printer refused the
    // connection.
    EXPECT_FALSE(core::journalHas("job-2")) << "a failed job stays printable";
    auto history = core::historyTail(10);
    // Four cases but three lines: the printed job and the two failures. bytes is the length of the
    // decoded label, not of its base64 form.
    ASSERT_EQ(history.size(), 3u) << "no history line for a journal hit";
    EXPECT_THAT(history[0], HasSubstr(R"("kind":"job","type":"tspl","printer":")" + printerID() +
                                      R"(","job":"job-1","bytes":)" + std::to_string(kLabel.size()) +
                                      R"(,"ok":true,"printer_status":"ready")"));
}

// A job that fails on its printer puts the doctor's sentence for that printer
// on the status line, the printer's own error where the doctor finds nothing;
// the next job that prints takes the line away.
TEST_F(JobLoop, AFailedJobShowsTheDoctorsSentence) {
    const int gone = testkit::closedPort();
    const std::string address = "127.0.0.1:" + std::to_string(gone);
    struct Case {
        const char* name;
        std::string printer, msg;
    };
    // The case that prints must stay last: it expects an empty message, which shows something only
    // while a failure's sentence is still on the status line.
    const Case cases[] = {
        {"printer refusing", "tcp:" + address,
         "Этикетка с сервера не напечаталась. Принтер " + address +
             " отклоняет подключение: на этом порту не принимают печать — проверьте адрес и порт принтера "
             "(обычно 9100) в его настройках и перезапустите принтер."},
        {"device file missing", "dev:" + sandbox.path("lp3"),
         "Этикетка с сервера не напечаталась. Файла устройства " + sandbox.path("lp3") +
             " нет: принтер отключён или выключен — подключите принтер кабелем USB и включите его, затем "
             "обновите список принтеров."},
        // A writable character device the doctor finds nothing wrong with.
        {"the doctor finds nothing", "dev:/dev/full",
         "Этикетка с сервера не напечаталась. Ошибка записи в /dev/full: No space left on device."},
        {"printed again", printerID(), ""},
    };
    startPaired();
    ASSERT_TRUE(clock.awaitSleepers(1)) << "queued after the first poll";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = demo.queueJob(c.printer, "tspl", kLabel);
        clock.advance(2s);  // the service's poll_every
        EXPECT_NE(jobOnceReported(id).state, "");
        // The report alone is too early to look: App::poll calls showJobOutcome after handle has
        // already reported. The loop sleeps only after that, so a sleeper means the message is in
        // place.
        ASSERT_TRUE(clock.awaitSleepers(1)) << "back to waiting once the doctor has spoken";
        std::lock_guard lock(a.mu);
        EXPECT_EQ(a.stateDocument()["msg"], c.msg);
    }
}

// A CUPS queue of a private scheduler that rejects jobs: the status line
// names the queue, its reason and the command that opens it again.
TEST_F(JobLoop, AJobOnARejectingQueueShowsTheDoctorsSentence) {
    if (!testkit::PrivateCups::installed()) GTEST_SKIP() << "cupsd or its socket backend is not installed";
    testkit::PrivateCups cups(sandbox);
    ASSERT_TRUE(cups.ready()) << testkit::slurp(cups.errorLog());
    // The order matters: lpadmin creates the queue, and its -E also makes it accept jobs;
    // cupsreject then closes it with the reason the status line has to quote.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"lpadmin", "-p", "Closed", "-v", "socket://" + printerAddress(), "-E"},
          {"cupsreject", "-r", "Нет этикеток", "Closed"}}) {
        auto r = ::printers::runTool(std::nullopt, args[0], {args.begin() + 1, args.end()});
        ASSERT_FALSE(r.error) << r.error.text();
    }
    startPaired();
    ASSERT_TRUE(clock.awaitSleepers(1)) << "queued after the first poll";
    const std::string id = demo.queueJob("cups:Closed", "tspl", kLabel);
    clock.advance(2s);  // the service's poll_every
    EXPECT_EQ(jobOnceReported(id).state, "failed");
    ASSERT_TRUE(clock.awaitSleepers(1)) << "back to waiting once the doctor has spoken";
    std::lock_guard lock(a.mu);
    EXPECT_EQ(a.stateDocument()["msg"],
              "Этикетка с сервера не напечаталась. Очередь \"Closed\" не принимает задания: Нет этикеток — "
              "разрешите приём заданий: cupsaccept Closed.");
}

// The clock moves only once for all five jobs. A poll_every above zero after a job would put the
// loop to sleep for good here, so the jobs have to come out in polls that follow each other
// without a wait.
TEST_F(JobLoop, PrintsEveryQueuedJobOnce) {
    startPaired();
    ASSERT_TRUE(clock.awaitSleepers(1));
    std::vector<std::string> labels, ids;
    for (int i = 0; i < 5; ++i) {
        // Each label carries its own number, so the comparison below catches a swapped, missing or
        // doubled label and not just a wrong count.
        labels.push_back(kLabel + "TEXT 10,60,\"3\",0,1,1,\"" + std::to_string(i) + "\"\r\n");
        ids.push_back(demo.queueJob(printerID(), "tspl", labels.back()));
    }
    clock.advance(2s);
    for (const auto& id : ids) EXPECT_EQ(jobOnceReported(id).state, "printed") << id;
    ASSERT_TRUE(clock.awaitSleepers(1)) << "idle again once the queue is empty";
    EXPECT_EQ(awaitPrinted(labels.size()), labels);
    for (const auto& job : demo.jobs()) EXPECT_EQ(job.attempts, 1) << job.id;
}

TEST_F(JobLoop, ReportsPrinterSeen) {
    startPaired();
    ASSERT_TRUE(awaitPolls(1));
    // The printers are read from the service, so its own count of polls has to show the request as
    // well.
    ASSERT_TRUE(demo.waitUntil([](const demo::Service& s) { return s.polls() >= 1; }, 10s));
    base::Json seen = demo.printersSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (base::Json{{"id", printerID()}, {"kind", "tcp"}, {"name", printerAddress()}}));
}

TEST_F(JobLoop, AHungCupsHoldsUpNoJobForAnotherPrinter) {
    ::printers::testing::StandInTools tools(sandbox);
    // exec makes the sleep take the place of the shell. Without it, ending the tool would end only
    // the shell and leave the sleep behind as its orphan.
    sandbox.write(tools.dir() + "/lpstat", "#!/bin/sh\nexec sleep 600\n");
    // Queued before the start, so that the first poll can already fetch it; no later poll comes
    // while the clock stands still.
    const std::string id = demo.queueJob(printerID(), "tspl", kLabel);
    startPaired();
    // The clock stands still, so a loop waiting out the listing limit would
    // never get to its first poll.
    EXPECT_EQ(jobOnceReported(id).state, "printed");
    EXPECT_EQ(awaitPrinted(1), std::vector<std::string>{kLabel});
    // The listings give up at their limit and the tasks can stop.
    clock.advance(6s);
}

// With two failures the report fails, waits 2 s, fails, waits 4 s and gets through on the third
// attempt. With 99, more than there are attempts, the service never hears of the outcome and its
// job stays at "sent".
TEST_F(JobLoop, RetriesAFailedReport) {
    struct Case {
        const char* name;
        int failures;
        std::vector<int> waits;
        std::string state;
    };
    const Case cases[] = {
        {"two failures", 2, {2, 4}, "printed"},
        {"gives up after five", 99, {2, 4, 6, 8, 10}, "sent"},
    };
    startPaired();
    ASSERT_TRUE(clock.awaitSleepers(1)) << "queued after the first poll";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int failed = 0;
        // Returning true means the request is answered here, false lets the service answer it. The
        // limit is copied into the handler, but failed is held by reference, so the handler must
        // be taken out before the loop body ends.
        setFault([&, limit = c.failures](const httplib::Request& req, httplib::Response& res) {
            if (!req.path.ends_with("/result") || failed >= limit) return false;
            ++failed;
            res.status = 500;
            return true;
        });
        std::string id = demo.queueJob(printerID(), "tspl", kLabel);
        clock.advance(2s);
        for (int w : c.waits) expectWait(std::chrono::seconds(w));
        // Only a report that arrives can be waited for; the job of the other case never gets one.
        if (c.state == "printed") {
            EXPECT_EQ(jobOnceReported(id).state, "printed");
        }
        setFault({});
        // One wait for each failure. In the second case that makes five of each, so the 10 s wait
        // follows the last attempt and no sixth request comes after it.
        EXPECT_EQ(failed, static_cast<int>(c.waits.size()));
        for (const auto& j : demo.jobs()) {
            if (j.id == id) {
                EXPECT_EQ(j.state, c.state);
            }
        }
    }
    EXPECT_EQ(awaitPrinted(2).size(), 2u) << "a lost report does not print again";
}

TEST_F(JobLoop, BacksOffWhileThePollFailsAndRecovers) {
    int failures = 8;
    setFault([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/agent/poll" || failures == 0) return false;
        --failures;
        res.status = 500;
        res.set_content(R"({"error":"сервер занят"})", "application/json");
        return true;
    });
    demo.setPollEvery(3);
    startPaired();
    // App::poll doubles the wait only while it is below 64 s: the seventh failure reaches 64 and
    // the eighth repeats it.
    for (int w : {1, 2, 4, 8, 16, 32, 64, 64}) expectWait(std::chrono::seconds(w));
    ASSERT_TRUE(awaitPolls(9));
    expectWait(3s);  // success: the server's poll_every
    ASSERT_TRUE(awaitPolls(10));
    auto times = pollTimes();
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(std::chrono::duration_cast<std::chrono::seconds>(times[i] - times[i - 1]).count());
    // Ten polls give nine gaps: eight retry waits and then the 3 s the server asked for once a
    // poll succeeded.
    EXPECT_EQ(gaps, (std::vector<int64_t>{1, 2, 4, 8, 16, 32, 64, 64, 3}));
    std::lock_guard lock(a.mu);
    EXPECT_EQ(a.online, Link::online);
}

TEST_F(JobLoop, ServerGoneAndBack) {
    demo.setPollEvery(5);
    // A server of the test's own, so it can go away and come back on its port.
    auto server = std::make_unique<httplib::Server>();
    // One request for each connection, so that no idle connection is left open when the server is
    // stopped and the next poll has to connect anew.
    server->set_keep_alive_max_count(1);
    demo.install(*server);
    // Binding before the thread starts makes the port known here; listen_after_bind then blocks
    // its thread until stop.
    const int port = server->bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server->listen_after_bind(); });
    cfg.Server = "http://127.0.0.1:" + std::to_string(port);
    startPaired();
    ASSERT_TRUE(demo.waitUntil([](const demo::Service& s) { return s.polls() == 1; }, 10s));
    server->stop();
    serving.join();
    // The 5 s are from the last good answer. The polls after it fail, with waits of 1 s and 2 s,
    // and the next failure would wait 4 s, which is what the advance further down covers.
    expectWait(5s);
    expectWait(1s);
    expectWait(2s);
    {
        std::lock_guard lock(a.mu);
        EXPECT_EQ(a.online, Link::offline);
    }
    EXPECT_THAT(fake::stateDocuments().back(), HasSubstr("Нет связи с сервером, пробую снова."));
    server = std::make_unique<httplib::Server>();
    server->set_keep_alive_max_count(1);
    demo.install(*server);
    // The same port again, as the agent's configuration still holds the old address.
    ASSERT_TRUE(server->bind_to_port("127.0.0.1", port));
    serving = std::thread([&] { server->listen_after_bind(); });
    clock.advance(4s);
    EXPECT_TRUE(demo.waitUntil([](const demo::Service& s) { return s.polls() == 2; }, 10s));
    {
        std::lock_guard lock(a.mu);
        EXPECT_EQ(a.online, Link::online);
    }
    // The agent stops first, so that it no longer polls a server that is going away. The thread
    // must be joined before it is destroyed, or std::thread ends the program.
    a.tasks.stop();
    server->stop();
    serving.join();
}

TEST_F(JobLoop, ForgottenDeviceUnpairs) {
    startPaired();
    ASSERT_TRUE(clock.awaitSleepers(1));
    // The next poll is answered with 401, on which App::poll calls unpair and returns instead of
    // retrying.
    demo.forgetDevices();
    clock.advance(2s);
    // The unpaired mode's refresh wait: the loop has ended and unpair is done.
    ASSERT_TRUE(clock.awaitSleepers(1));
    EXPECT_EQ(fake::callsNamed("zt_ui_show").size(), 1u);
    auto saved = base::parseJson(testkit::slurp(core::configPath()));
    ASSERT_TRUE(saved);
    // Unpairing has to reach the file as well as the App: a token left on disk would be read again
    // at the next start.
    EXPECT_EQ((*saved)["token"], "");
    EXPECT_EQ((*saved)["device"], "");
    EXPECT_EQ(testkit::modeOf(core::configPath()), 0600);
    std::lock_guard lock(a.mu);
    EXPECT_FALSE(a.paired);
    EXPECT_FALSE(a.agentOn);
    EXPECT_TRUE(a.pairing.open);
    EXPECT_TRUE(a.waitOn) << "the unpaired mode runs";
    EXPECT_TRUE(a.settings.empty());
    EXPECT_EQ(a.pairing.msg, "Этот компьютер отвязан от аккаунта, нужен новый код.");
}

TEST_F(JobLoop, PollEveryIsHonoured) {
    // A fraction, to show that the wait is not cut to whole seconds on its way from JSON to the
    // clock.
    demo.setPollEvery(2.5);
    startPaired();
    ASSERT_TRUE(awaitPolls(1));
    expectWait(2500ms);
    expectWait(2500ms);
    ASSERT_TRUE(awaitPolls(3));
}

TEST_F(JobLoop, PollEveryIsCappedAtAnHour) {
    struct Case {
        const char* name;
        double pollEvery;
        base::Duration wait;
        bool logged;
    };
    // Exactly 3600 is not logged, as pollWait compares with "greater than". 1e300 is cut to 3600
    // before it is converted to base::Duration.
    const Case cases[] = {
        {"an hour", 3600, 3600s, false},
        {"a billion seconds", 1e9, 3600s, true},
        {"past any clock", 1e300, 3600s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        demo.setPollEvery(c.pollEvery);
        const size_t before = pollTimes().size();
        // The agent starts only after the first value is set, so its first poll already receives
        // it. Each case takes two polls, so the second case begins with before at 2.
        if (before == 0) startPaired();
        testkit::LogCapture capture;
        // The loop still sleeps on the hour from the previous case. Ending that wait makes the
        // next poll fetch the new value, with the log capture already in place.
        if (before > 0) {
            ASSERT_TRUE(clock.awaitSleepers(1));
            clock.advance(3600s);  // the previous case's wait
        }
        ASSERT_TRUE(awaitPolls(before + 1));
        expectWait(c.wait);
        ASSERT_TRUE(awaitPolls(before + 2));
        const std::string logged = capture.text();
        EXPECT_EQ(testkit::has(logged, "опрашиваю раз в час"), c.logged) << logged;
    }
}

TEST_F(JobLoop, RediscoversWhenTheLastDiscoveryIsOlderThanAMinute) {
    demo.setPollEvery(25);
    startPaired();
    ASSERT_TRUE(clock.awaitSleepers(1));
    // The start's own refresh, the loop's first discovery and the first answer.
    ASSERT_TRUE(awaitDocuments(3));
    // Each discovery stores the printers and pushes; a quiet poll pushes nothing.
    std::vector<size_t> pushes;
    // A discovery needs an age above 60 s. Counted from the last one, the polls find ages of 25,
    // 50 and 75 s, so the third discovers and the count starts again.
    for (int poll = 1; poll <= 6; ++poll) {
        const size_t before = fake::stateDocuments().size();
        expectWait(25s);
        ASSERT_TRUE(awaitPolls(static_cast<size_t>(poll) + 1));
        pushes.push_back(fake::stateDocuments().size() - before);
    }
    // Polls at 25, 50, 75, 100, 125 and 150 s: the ones at 75 and 150 s discover.
    EXPECT_EQ(pushes, (std::vector<size_t>{0, 0, 1, 0, 0, 1}));
}

TEST_F(JobLoop, PauseHoldsThePolls) {
    startPaired();
    ASSERT_TRUE(awaitPolls(1));
    ASSERT_TRUE(clock.awaitSleepers(1));
    ::printers::pauseWork();
    // Ends the wait of the last poll. The loop then finds the work paused and checks again every
    // second, without polling.
    clock.advance(2s);
    for (int i = 0; i < 3; ++i) expectWait(1s);
    EXPECT_EQ(pollTimes().size(), 1u);
    ::printers::resumeWork();
    // The resume is noticed only when the current one-second wait ends, not at once.
    expectWait(1s);
    EXPECT_TRUE(awaitPolls(2));
}

TEST_F(JobLoop, TakesInFeatures) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> want;
    };
    // The order matters: the second case can keep the list only because the first has set it. A
    // missing list and an empty one differ, as decodePresent leaves the field unset only for the
    // missing one.
    const Case cases[] = {
        {"a list", R"({"features":["backup","chat"],"poll_every":1})", {"backup", "chat"}},
        {"no list keeps it", R"({"poll_every":1})", {"backup", "chat"}},
        {"an empty list replaces it", R"({"features":[],"poll_every":1})", {}},
    };
    startPaired();
    ASSERT_TRUE(clock.awaitSleepers(1));
    size_t polls = pollTimes().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is copied into the handler, which stays installed after the loop body has
        // ended.
        setFault([answer = c.answer](const httplib::Request& req, httplib::Response& res) {
            if (req.path != "/agent/poll") return false;
            res.set_content(answer, "application/json");
            return true;
        });
        // Long enough for both waits: the service's 2 s before the first case and the 1 s that
        // these answers ask for.
        clock.advance(2s);
        ASSERT_TRUE(awaitPolls(++polls));
        ASSERT_TRUE(clock.awaitSleepers(1));
        // takeAnswer stores the list twice, in the App and through setServerFeatures; both copies
        // have to agree.
        EXPECT_EQ(serverFeatures(), c.want);
        std::lock_guard lock(a.mu);
        EXPECT_EQ(a.features, c.want);
    }
}

// Tells a replaced file from an untouched one: a new file put in its place has another inode. A
// file rewritten in place would look unchanged. 0 stands for a file that is not there.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(JobLoop, SettingsIntakeWritesOnlyWhatChanged) {
    struct Case {
        const char* name;
        base::Json settings;
        // Whether each file is expected to be replaced. Turning rotation off touches the flips and
        // the printer settings but not the configuration, which keeps only width, height and gap.
        bool flips, printerSettings, config;  // rewritten
    };
    const Case cases[] = {
        {"first settings",
         {{"w", 58}, {"h", 40}, {"gap", 2}, {"dpi", 203}, {"flip", true}, {"protocol", "tspl"}},
         true,
         true,
         true},
        {"the same again", {}, false, false, false},
        {"rotation off",
         {{"w", 58}, {"h", 40}, {"gap", 2}, {"dpi", 203}, {"flip", false}, {"protocol", "tspl"}},
         true,
         true,
         false},
        {"another size",
         {{"w", 100}, {"h", 150}, {"gap", 3}, {"dpi", 300}, {"flip", false}},
         false,
         true,
         true},
    };
    startPaired();
    const std::string id = printerID();
    // The first two start at 0, as a file not yet there, so their creation counts as a rewrite.
    // The configuration already exists, so its real inode is the starting point.
    ino_t flips = 0, printerSettings = 0, config = inodeOf(core::configPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clock.awaitSleepers(1));
        size_t polls = pollTimes().size();
        // The empty settings of the second case are null, so nothing is set and the service sends
        // what it had.
        if (!c.settings.is_null()) demo.setPrinterSettings(id, c.settings);
        clock.advance(2s);
        ASSERT_TRUE(awaitPolls(polls + 1));
        ASSERT_TRUE(clock.awaitSleepers(1));
        EXPECT_EQ(inodeOf(flipsPath()) != flips, c.flips);
        EXPECT_EQ(inodeOf(::printers::printerSettingsPath()) != printerSettings, c.printerSettings);
        EXPECT_EQ(inodeOf(core::configPath()) != config, c.config);
        flips = inodeOf(flipsPath());
        printerSettings = inodeOf(::printers::printerSettingsPath());
        config = inodeOf(core::configPath());
    }
    // A rotation turned off is removed from the file, not stored as false.
    EXPECT_EQ(testkit::slurp(flipsPath()), "{}");
    auto kept = ::printers::loadPrinterSettings();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[id].W, 100);
    EXPECT_EQ(kept[id].DPI, 300);
    EXPECT_EQ(testkit::modeOf(::printers::printerSettingsPath()), 0600);
    auto saved = base::parseJson(testkit::slurp(core::configPath()));
    // Of the last settings, dpi and flip are left out here; dpi is found in the printer settings
    // file instead.
    EXPECT_EQ((*saved)["settings"], (base::Json{{id, {{"w", 100}, {"h", 150}, {"gap", 3}}}}));
    std::lock_guard lock(a.mu);
    EXPECT_EQ(a.target(), id);
    EXPECT_EQ(a.settings[id].H, 150);
}

// A recording server for one job's report.
TEST(Handle, UndecodableDataIsReportedFailedAndNotJournalled) {
    testkit::Sandbox sandbox;
    testkit::HttpServer http;
    std::mutex mu;
    std::string path, body;
    http.server().Post(R"(/agent/jobs/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu);
        // The raw target, not the decoded path: only there does the slash of the ID show as %2F.
        // Unescaped it would split the ID into two segments.
        path = req.target;
        body = req.body;
        res.set_content("{}", "application/json");
    });
    http.start();
    core::Config cfg;
    cfg.Server = http.url();
    // No sleep is passed, so the default one is used, but the server accepts the first report and
    // no wait follows.
    handle(cfg, Job{"a b/1", "tcp:127.0.0.1:9", "tspl", "%%%", 3});
    std::lock_guard lock(mu);
    EXPECT_EQ(path, "/agent/jobs/a%20b%2F1/result") << "the ID stays one path segment";
    auto sent = base::parseJson(body);
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)["status"], "failed");
    // The key is missing altogether, not present with an empty value.
    EXPECT_FALSE(sent->contains("printer_status")) << "nothing reached the printer";
    EXPECT_FALSE((*sent)["error"].get<std::string>().empty());
    EXPECT_FALSE(core::journalHas("a b/1"));
}

}  // namespace
}  // namespace app
