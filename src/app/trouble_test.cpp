// Failures seen from the tray and the trace success leaves: the document's
// warning and last-print line, and one desktop notification per run of failures.
#include <gmock/gmock.h>

#include "app/agent_fixture.h"
#include "app/print_trace.h"
#include "app/trouble.h"
#include "base/time.h"
#include "testkit/ports.h"

using ::testing::HasSubstr;

namespace app {
namespace {

using namespace std::chrono_literals;
using testing::AgentFixture;

// Two PRINT commands of one copy each, so one printed job counts as two labels in the last-print
// line.
const std::string kLabel = "SIZE 58 mm, 40 mm\r\nCLS\r\nPRINT 1\r\nCLS\r\nPRINT 1\r\n";

using Notices = std::vector<std::vector<std::string>>;

// Watches failures from outside: through the state document and through the notices the fake
// bridge recorded. The agent loop runs on the fake clock, so nothing happens between two advances
// once the loop sleeps.
class Trouble : public AgentFixture {
protected:
    // The agent's tasks change the record meanwhile, so the document is built under a.mu, which
    // warningText expects its caller to hold.
    base::Json document() {
        std::lock_guard lock(a.mu);
        return a.stateDocument();
    }
    // Queues a job and waits until the loop, done with it, waits again.
    void printJob(const std::string& printer) {
        // Queued before the clock moves, so the poll that the advance sets off already finds the
        // job.
        const std::string id = demo.queueJob(printer, "tspl", kLabel);
        clock.advance(2s);  // the service's poll_every
        ASSERT_NE(jobOnceReported(id).state, "");
        // Without this wait the next advance could come before the loop has gone to sleep again,
        // and the job after this one would not be fetched.
        ASSERT_TRUE(clock.awaitSleepers(1));
    }
    // One entry per notice, holding its title, body and link in that order.
    static Notices notices() {
        Notices out;
        for (const fake::Call& call : fake::callsNamed("zt_notice")) out.push_back(call.args);
        return out;
    }
};

// Follows the notified flag through a run: the first failure sets it and notifies, the second
// finds it set, the printed label clears the warning and with it the flag, and the last failure
// opens a new run. The notices therefore count 1, 1 and 2.
TEST_F(Trouble, AFailedLabelWarnsOnceUntilALabelPrints) {
    // Nobody listens on this port, so the connection is refused and the failure is the same on
    // each run.
    const std::string refused = "127.0.0.1:" + std::to_string(testkit::closedPort());
    const std::string why = "Принтер " + refused +
                            " отклоняет подключение: на этом порту не принимают печать — проверьте адрес и "
                            "порт принтера (обычно 9100) в его настройках и перезапустите принтер.";
    const std::vector<std::string> notice = {"Этикетка с сервера не напечаталась", why, ""};
    startPaired();
    // The loop has to be asleep before the first printJob, whose advance is meant to wake it.
    ASSERT_TRUE(clock.awaitSleepers(1));
    EXPECT_EQ(document()["warning"], "");
    EXPECT_EQ(document()["lastPrint"], "") << "nothing printed yet";

    printJob("tcp:" + refused);
    EXPECT_EQ(document()["warning"], "Этикетка с сервера не напечаталась. " + why);
    EXPECT_EQ(notices(), Notices{notice});
    printJob("tcp:" + refused);
    EXPECT_EQ(notices().size(), 1u) << "one notification for the run, not one per job";

    printJob(printerID());
    const base::Json doc = document();
    EXPECT_EQ(doc["warning"], "");
    // labelPrinted also empties the status line, since it still began with the failure's text.
    EXPECT_EQ(doc["msg"], "");
    // The clock has not moved since the job, so now is the time of printing. Characters 11 to 15
    // of an RFC 3339 text are hours and minutes: "2026-01-31T09:30:00+03:00" gives "09:30".
    const std::string at = base::rfc3339Local(base::now());
    EXPECT_EQ(doc["lastPrint"],
              "Этикеток сегодня: 2, последняя в " + at.substr(11, 5) + " на «" + printerAddress() + "».")
        << "the job's two labels";

    printJob("tcp:" + refused);
    EXPECT_EQ(notices(), (Notices{notice, notice})) << "a new run notifies again";
    // A failure leaves the trace alone: still two labels, not three or four.
    EXPECT_THAT(document()["lastPrint"].get<std::string>(), HasSubstr("Этикеток сегодня: 2,"));
}

TEST_F(Trouble, AConnectionLostForOverAMinuteWarnsUntilItIsBack) {
    bool down = true;
    // Only the poll is answered with an error; a false result leaves the request to the service.
    setFault([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/agent/poll" || !down) return false;
        res.status = 500;
        return true;
    });
    {
        // Put in before the start, so the first failed poll has a success line to take away.
        std::lock_guard lock(a.mu);
        a.msg = "Готово: этикетки из «Stikkra» пойдут на «XP», 58 × 40 мм.";
    }
    startPaired();
    // Failed polls at 0, 1, 3, 7, 15 and 31 s: not yet a minute.
    for (int w : {1, 2, 4, 8, 16}) expectWait(std::chrono::seconds(w));
    ASSERT_TRUE(awaitPolls(6));
    // A poll is counted when the request arrives, before the agent has dealt with the answer. Only
    // when the loop sleeps again has pollFailed updated the record.
    ASSERT_TRUE(clock.awaitSleepers(1));
    base::Json doc = document();
    EXPECT_EQ(doc["conn"], "Нет связи с сервером, пробую снова.");
    EXPECT_EQ(doc["msg"], "") << "no success line beside a lost connection";
    EXPECT_EQ(doc["warning"], "");
    EXPECT_TRUE(notices().empty());

    // The minute runs from the first failed poll, and it is looked at only when a poll fails: 31 s
    // is too short, 63 s is over it, so the seventh failure brings the warning.
    expectWait(32s);  // the poll at 63 s
    ASSERT_TRUE(awaitPolls(7));
    ASSERT_TRUE(clock.awaitSleepers(1));
    EXPECT_EQ(document()["warning"], kOfflineWarning);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0][0], "Нет связи с сервером");
    EXPECT_EQ(notices()[0][2], "");
    expectWait(64s);
    ASSERT_TRUE(awaitPolls(8));
    ASSERT_TRUE(clock.awaitSleepers(1));
    EXPECT_EQ(notices().size(), 1u) << "once per loss";

    setFault({});
    // The wait is 64 s again: it stopped doubling.
    expectWait(64s);
    ASSERT_TRUE(awaitPolls(9));
    ASSERT_TRUE(clock.awaitSleepers(1));
    doc = document();
    EXPECT_EQ(doc["conn"], "Связь с сервером есть.");
    EXPECT_EQ(doc["warning"], "");
    // Getting the connection back clears the warning without a notice of its own.
    EXPECT_EQ(notices().size(), 1u);
}

// Only records of the given day with a true boolean in ok count. The first is a day early, the
// fourth failed, the fifth has text in ok and the sixth a number in at; such odd records are
// passed over and do not spoil the rest.
TEST(PrintTrace, CountsTodaysLabelsFromTheHistory) {
    const std::string today = "2026-01-31";
    const std::vector<std::string> records = {
        R"({"at":"2026-01-30T23:59:00+03:00","kind":"job","printer":"usb:A","ok":true})",
        R"({"at":"2026-01-31T09:00:00+03:00","kind":"drop","pages":3,"printer":"usb:A","ok":true})",
        R"({"at":"2026-01-31T09:30:00+03:00","kind":"job","printer":"usb:B","ok":true})",
        R"({"at":"2026-01-31T10:00:00+03:00","kind":"job","printer":"usb:C","ok":false})",
        R"({"at":"2026-01-31T10:05:00+03:00","kind":"job","printer":"usb:C","ok":"yes"})",
        R"({"at":7,"ok":true})",
    };
    const PrintTrace trace = traceFromHistory(records, today);
    EXPECT_EQ(trace.at, "2026-01-31T09:30:00+03:00");
    EXPECT_EQ(trace.printer, "usb:B");
    EXPECT_EQ(trace.day, today);
    EXPECT_EQ(trace.today, 4) << "three pages of a dropped file and one job";
    EXPECT_EQ(traceFromHistory(records, "2026-02-01").today, 0);
}

TEST(PrintTrace, TheLineSaysWhenAndWhereAndHowManyToday) {
    base::FakeClock clock;
    const base::TimePoint now = base::now();
    const ::printers::NameTable names = {{"usb:A", "Xprinter XP-365B"}};
    PrintTrace trace;
    EXPECT_EQ(lastPrintLine(trace, names, now), "");
    // More than a day back, so the local date differs at whatever hour the test runs, even across
    // a 25-hour day.
    notePrinted(trace, "usb:A", 2, now - 26h);
    const std::string before = base::rfc3339Local(now - 26h);
    // Day and month are cut out of the date and swapped: "2026-01-30" gives "30.01".
    EXPECT_EQ(lastPrintLine(trace, names, now), "Сегодня этикеток не было, последняя " + before.substr(8, 2) +
                                                    "." + before.substr(5, 2) + " в " + before.substr(11, 5) +
                                                    " на «Xprinter XP-365B».");
    notePrinted(trace, "usb:A", 1, now);
    notePrinted(trace, "usb:A", 2, now);
    // 1 + 2; the two labels of the earlier day are dropped at the first print of the new one.
    EXPECT_EQ(trace.today, 3) << "the new day started at 0";
    EXPECT_EQ(lastPrintLine(trace, names, now), "Этикеток сегодня: 3, последняя в " +
                                                    base::rfc3339Local(now).substr(11, 5) +
                                                    " на «Xprinter XP-365B».");
}

}  // namespace
}  // namespace app
