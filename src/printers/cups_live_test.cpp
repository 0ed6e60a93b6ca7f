// CUPS through the real tools and a private cupsd of the test's own, with a
// raw queue on a virtual printer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "base/files.h"
#include "printers/cups.h"
#include "printers/discover.h"
#include "printers/run_tool.h"
#include "printers/split_pieces.h"
#include "testkit/child.h"
#include "testkit/private_cups.h"
#include "testkit/sandbox.h"
#include "virtual_printer.h"

namespace printers {
namespace {

using namespace std::chrono_literals;

// Each test creates this queue afresh on its own cupsd, which is why the first job's id is
// Raw58-1.
const std::string kQueue = "Raw58";

// SetUp starts the private cupsd or skips the test; each test then calls startPrinter, which opens
// a virtual printer on its own thread and creates the queue pointing at it. The bytes of the
// finished job come back through the jobs promise.
class CupsLive : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testkit::PrivateCups::installed())
            GTEST_SKIP() << "cupsd or its socket backend is not installed (packages cups, cups-daemon)";
        cups = std::make_unique<testkit::PrivateCups>(box);
        ASSERT_TRUE(cups->ready()) << testkit::slurp(cups->errorLog());
    }
    // Also runs after a skip, when printer is still null. cupsd goes first, so that it no longer
    // talks to the printer being stopped; the thread must be joined, as destroying a joinable one
    // ends the process.
    void TearDown() override {
        cups.reset();
        if (printer) printer->stop();
        if (printerThread.joinable()) printerThread.join();
    }
    void startPrinter(vprinter::Behaviour behaviour) {
        vprinter::Options o;
        // Port 0 lets the system choose a free port, which printer->port() then gives for the
        // queue's address.
        o.port = 0;
        o.outDir = box.path("jobs");
        o.behaviour = behaviour;
        auto p = vprinter::VirtualPrinter::open(o);
        ASSERT_TRUE(p) << p.error().text();
        printer = std::move(*p);
        printerThread = std::thread([this] {
            // A promise takes one value, so no test may let a second job arrive: set_value would
            // throw on the printer's thread.
            printer->run([this](const vprinter::JobReport& r) { jobs.set_value(testkit::slurp(r.saved)); });
        });
        // After -p, -E enables the queue and lets it accept jobs. No driver is named, so the bytes
        // go through raw.
        ToolOutput added =
            runTool(std::nullopt, "lpadmin",
                    {"-p", kQueue, "-v", "socket://127.0.0.1:" + std::to_string(printer->port()), "-E"});
        ASSERT_FALSE(added.error) << added.error.text();
    }

    testkit::Sandbox box;
    std::unique_ptr<testkit::PrivateCups> cups;
    std::unique_ptr<vprinter::VirtualPrinter> printer;
    std::thread printerThread;
    std::promise<std::string> jobs;
};

TEST_F(CupsLive, RawQueueIsListedAndGetsTheBytesUnchanged) {
    startPrinter(vprinter::Behaviour::Normal);
    // The explicit length carries the string past the NUL in the bitmap data; built from the
    // pointer alone, it would end there after 40 bytes.
    const std::string label =
        std::string("SIZE 58 mm,40 mm\r\nCLS\r\nBITMAP 0,0,2,1,0,\x00\xff\x1b\r\n", 43) + "PRINT 1,1\r\n";
    PrintResult r = printCUPS(kQueue, label);
    EXPECT_FALSE(r.error) << r.error.text();
    EXPECT_EQ(r.status, "printed (cups Raw58-1)");
    auto arrived = jobs.get_future();
    // CUPS may call the job done before the printer's thread has saved it, hence the wait; its
    // limit turns a lost job into a failure instead of a hang.
    ASSERT_EQ(arrived.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(arrived.get(), label);

    EXPECT_EQ(cupsPrinters(), (std::vector<PrinterInfo>{{"cups:Raw58", "cups", "Raw58"}}));
    auto listed = testkit::runChild(testkit::agentPath(), {"list"}, {"ZENTREL_USB_DIRECT=0"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // The id column is 50 wide: the 10 characters of cups:Raw58 and 40 blanks. Only the start is
    // compared, so further lines may follow.
    EXPECT_TRUE(listed.out.starts_with("cups:Raw58" + std::string(40, ' ') + " cups     Raw58\n"))
        << listed.out;
}

TEST_F(CupsLive, DisabledQueueIsRefusedWithItsReason) {
    startPrinter(vprinter::Behaviour::Normal);
    // The reason is given with a full stop, and printerState takes that one off, so the expected
    // error ends without it.
    ASSERT_FALSE(runTool(std::nullopt, "cupsdisable", {"-r", "Кончилась бумага.", kQueue}).error);
    EXPECT_EQ(printCUPS(kQueue, "PRINT 1\r\n").error.text(),
              "очередь CUPS \"Raw58\" остановлена: Кончилась бумага");
}

TEST_F(CupsLive, DeletedQueueIsNoLongerFound) {
    startPrinter(vprinter::Behaviour::Normal);
    // Whether the queue check or lp itself notices the deletion, the answer is the same goneQueue
    // message.
    ASSERT_FALSE(runTool(std::nullopt, "lpadmin", {"-x", kQueue}).error);
    EXPECT_EQ(printCUPS(kQueue, "PRINT 1\r\n").error.text(),
              "Принтер \"Raw58\" больше не найден на этом компьютере: проверьте «Настройки» → «Принтеры»");
}

TEST_F(CupsLive, JobOnAStalledPrinterIsCancelledAtTheDeadline) {
    startPrinter(vprinter::Behaviour::Stall);
    base::FakeClock clock;
    // Needs a thread of its own: printCUPS sleeps on the fake clock, which moves only when the
    // loop below advances it. The 45-second limit takes about 90 steps of 500 ms.
    auto run = std::async(std::launch::async, [] { return printCUPS(kQueue, std::string(1 << 20, 'x')); });
    // The watch's pauses pass on the fake clock; the tools run for real.
    while (run.wait_for(0ms) != std::future_status::ready)
        if (clock.awaitSleepers(1, 100ms)) clock.advance(500ms);
    // The scheduler's own state message may follow as the reason.
    const std::string error = run.get().error.text();
    EXPECT_TRUE(error.starts_with("задание застряло в очереди CUPS \"Raw58\" и снято")) << error;
    // Asks the real lpstat whether the job is gone, since the error text alone does not prove that
    // cancel worked.
    ToolOutput pending = runTool(std::nullopt, "lpstat", {"-W", "not-completed", "-o", kQueue});
    EXPECT_FALSE(jobPending(pending.out, "Raw58-1")) << pending.out;
}

TEST_F(CupsLive, LabelsFedToLpAsTheyComeArriveUnchanged) {
    startPrinter(vprinter::Behaviour::Normal);
    std::string job;
    // Each label is filled with 5000 bytes of its own number, 0 to 29, so NUL, line feed (10) and
    // carriage return (13) all occur as data. A label is 5035 bytes long, the job 151050.
    for (int label = 0; label < 30; ++label)
        job += "CLS\r\nBITMAP 0,0,1,1,0," + std::string(5000, char(label)) + "\r\nPRINT 1,1\r\n";
    PrintResult r = printCUPS(kQueue, fixtures::splitPieces(job, 5021));
    EXPECT_FALSE(r.error) << r.error.text();
    auto arrived = jobs.get_future();
    ASSERT_EQ(arrived.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(arrived.get(), job);
}

}  // namespace
}  // namespace printers
