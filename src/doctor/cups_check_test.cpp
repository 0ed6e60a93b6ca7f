// CUPS queues in a private cupsd: a raw queue that is fine, a disabled queue
// with its reason, a rejecting queue, jobs stuck on a stalled virtual
// printer, a queue with a generic PPD, a deleted queue, and the scheduler
// stopped.
#include "doctor/cups_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/files.h"
#include "doctor/examine.h"
#include "doctor/network_printers.h"
#include "printers/run_tool.h"
#include "testkit/private_cups.h"

namespace doctor {
namespace {

using namespace std::chrono_literals;
using printers::runTool;
using testkit::PrivateCups;

// The problem and fix are compared in full, so a change of wording in the checks has to be made
// here too.
struct Expect {
    Verdict verdict;
    std::string problem, fix;
};

// The finding that decides: the first that did not pass, else the last.
Finding deciding(const std::vector<Finding>& found) {
    for (const auto& f : found)
        if (f.verdict != Verdict::Ok) return f;
    return found.empty() ? Finding{} : found.back();
}

// Runs args[0] with the remaining elements as its arguments, so args must not be empty. A failure
// is recorded but does not stop the test.
bool tool(const std::vector<std::string>& args) {
    std::vector<std::string> rest(args.begin() + 1, args.end());
    auto r = runTool(std::nullopt, args[0], rest);
    EXPECT_FALSE(r.error) << r.error.text();
    return r.error.ok();
}

class CupsQueues : public ::testing::Test {
protected:
    // A machine without cupsd skips these tests, while a cupsd that is installed but does not come
    // up fails them and prints its error log.
    void SetUp() override {
        if (!PrivateCups::installed()) GTEST_SKIP() << "cupsd or its socket backend is not installed";
        cups = std::make_unique<PrivateCups>(box);
        ASSERT_TRUE(cups->ready()) << testkit::slurp(cups->errorLog());
    }
    // Without a model the queue is raw; with one it gets a PPD, which is what the driver check
    // looks for. The -E after -p enables the queue and makes it accept jobs.
    void addQueue(const std::string& queue, const std::string& address, const std::string& model = "") {
        std::vector<std::string> args = {"lpadmin", "-p", queue, "-v", "socket://" + address, "-E"};
        if (!model.empty()) args.insert(args.end(), {"-m", model});
        tool(args);
    }

    // Declared before cups so that it is destroyed after it: the private cupsd is built on this
    // sandbox.
    testkit::Sandbox box;
    std::unique_ptr<PrivateCups> cups;
};

TEST_F(CupsQueues, Causes) {
    testing::RunningPrinter printer(box, vprinter::Behaviour::Normal),
        stalled(box, vprinter::Behaviour::Stall);
    ASSERT_TRUE(printer.ok() && stalled.ok());
    // setUp runs just before its own case is examined. A null examine means a plain checkCups() of
    // the queue.
    struct Case {
        std::string queue;
        std::function<void()> setUp;
        Expect expect;
        std::function<std::vector<Finding>()> examine;
    };
    const std::string generic = "drv:///sample.drv/generic.ppd";
    // The order matters: the cases share one cupsd and the last one stops it, so no case that
    // needs a scheduler can follow.
    std::vector<Case> cases = {
        {"Fine", [&] { addQueue("Fine", printer.address()); }, {Verdict::Ok, "", ""}, nullptr},
        {"Off",
         [&] {
             // The reason is given with a full stop and expected without one, because the
             // finding's text leaves it out.
             addQueue("Off", printer.address());
             tool({"cupsdisable", "-r", "Кончилась бумага.", "Off"});
         },
         {Verdict::Fault, "Очередь \"Off\" остановлена: Кончилась бумага",
          "Устраните причину и включите очередь: cupsenable Off"},
         nullptr},
        {"Closed",
         [&] {
             addQueue("Closed", printer.address());
             tool({"cupsreject", "-r", "Нет этикеток", "Closed"});
         },
         {Verdict::Fault, "Очередь \"Closed\" не принимает задания: Нет этикеток",
          "Разрешите приём заданий: cupsaccept Closed"},
         nullptr},
        {"Stuck",
         [&] {
             // The stalled printer keeps the job unfinished, so it is still listed when the queue
             // is examined.
             addQueue("Stuck", stalled.address());
             (void)runTool(std::string(1 << 20, 'x'), "lp", {"-d", "Stuck", "-o", "raw", "-"});
         },
         {Verdict::Fault, "В очереди \"Stuck\" не напечатано заданий: 1, самое старое ждёт 10 мин",
          "Проверьте, что принтер включён, подключён и в нём есть этикетки; снять задания: cancel -a Stuck"},
         [] {
             // Ten minutes later on the process clock.
             base::FakeClock later(base::Clock::now() + 10min);
             // The age is the faked time minus the time lpstat printed, a little over ten minutes
             // at most. It is rounded down to "10 мин" and, being past 60 seconds, makes the
             // finding a fault.
             return checkCups("Stuck");
         }},
        {"Ppd",
         [&] { addQueue("Ppd", printer.address(), generic); },
         {Verdict::Warning,
          "У очереди \"Ppd\" есть драйвер: принтер этикеток может получить картинку вместо команд TSPL/ZPL",
          "Создайте очередь без драйвера для того же принтера и выберите её в агенте: sudo lpadmin -p "
          "Ppd_raw -E "
          "-v socket://" +
              printer.address()},
         nullptr},
        {"Gone",
         [&] {
             // The queue is created first so that the case covers one that was deleted, not a name
             // that never existed.
             addQueue("Gone", printer.address());
             tool({"lpadmin", "-x", "Gone"});
         },
         {Verdict::Fault,
          "Принтер \"Gone\" больше не найден на этом компьютере: проверьте «Настройки» → «Принтеры»",
          "Выберите в агенте принтер из списка или добавьте очередь заново"},
         nullptr},
        {"Fine",
         [&] { cups->stop(); },
         {Verdict::Fault, "Планировщик печати CUPS не запущен",
          "Запустите его: sudo systemctl enable --now cups"},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        c.setUp();
        // The queues are looked at one at a time here, each through its own listing.
        Finding f = deciding(c.examine ? c.examine() : checkCups(c.queue));
        EXPECT_EQ(f.PrinterID, "cups:" + c.queue);
        EXPECT_EQ(f.verdict, c.expect.verdict);
        EXPECT_EQ(f.Problem, c.expect.problem);
        EXPECT_EQ(f.Fix, c.expect.fix);
    }
}

// The whole listings of a real lpstat, cut per queue, say what the listings
// of each queue alone say.
TEST_F(CupsQueues, EveryQueueAtOnceFindsWhatEachFindsAlone) {
    testing::RunningPrinter printer(box, vprinter::Behaviour::Normal),
        stalled(box, vprinter::Behaviour::Stall);
    ASSERT_TRUE(printer.ok() && stalled.ok());
    const std::vector<std::string> queues = {"Fine", "Off", "Closed", "Stuck", "Ppd"};
    // Every queue starts raw, enabled and accepting; the lines below then give each of the others
    // its one problem and leave "Fine" alone.
    for (const auto& q : queues) addQueue(q, q == "Stuck" ? stalled.address() : printer.address());
    // Comes after the queue was added, since the -E in addQueue() would enable it again.
    tool({"cupsdisable", "-r", "Кончилась бумага.", "Off"});
    tool({"cupsreject", "-r", "Нет этикеток", "Closed"});
    // Adding an existing queue again only modifies it, here by giving it a model and so a PPD.
    addQueue("Ppd", printer.address(), "drv:///sample.drv/generic.ppd");
    (void)runTool(std::string(1 << 20, 'x'), "lp", {"-d", "Stuck", "-o", "raw", "-"});

    base::FakeClock still(base::Clock::now());  // one age for the stuck job in both runs
    ::setenv("ZENTREL_USB_DIRECT", "0", 1);
    const auto all = examinePrinters(core::Config{});
    ::unsetenv("ZENTREL_USB_DIRECT");
    int problems = 0;
    for (const auto& q : queues) {
        SCOPED_TRACE(q);
        // The findings for this queue picked out of the whole run, in the order they were
        // reported, so they can be compared by position.
        std::vector<Finding> together;
        for (const auto& f : all)
            if (f.PrinterID == "cups:" + q) together.push_back(f);
        const auto alone = checkCups(q);
        // Ends the test on a difference in number, because the loop indexes both lists by the same
        // i.
        ASSERT_EQ(together.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(together[i].Check, alone[i].Check);
            EXPECT_EQ(together[i].verdict, alone[i].verdict);
            EXPECT_EQ(together[i].Problem, alone[i].Problem);
            EXPECT_EQ(together[i].Fix, alone[i].Fix);
            EXPECT_EQ(together[i].Evidence, alone[i].Evidence);
            // Adds 1 for each finding that did not pass. The count guards against both runs
            // agreeing only because neither found anything.
            problems += alone[i].verdict != Verdict::Ok;
        }
    }
    EXPECT_EQ(problems, 4);  // stopped, not accepting, a job waiting, a driver
}

}  // namespace
}  // namespace doctor
