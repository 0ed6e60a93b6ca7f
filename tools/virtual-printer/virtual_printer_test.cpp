/*
 * Checks the job parser on byte strings alone, and the virtual printer over real loopback sockets.
 * In the printer tests Running serves on a thread of its own while the test thread sends jobs,
 * through printers::Print or, where the moment of closing matters, through a raw Sender. Reports
 * gather in Running::jobs, which may be read only after finish() has joined that thread. Saved
 * files are then compared byte for byte with what was sent, and the preview is decoded to text so
 * that a wrong dot shows in the failure message.
 */
#include "virtual_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <png.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <cstdio>
#include <future>
#include <thread>

#include "base/clock.h"
#include "label_job.h"
#include "printers/print.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace vprinter {
namespace {

using namespace std::chrono_literals;

// "SIZE", then one BITMAP of 2 bytes x 3 rows: a black 9-dot bar on row 1.
const std::string kTspl = std::string("SIZE 4 mm,1 mm\r\nCLS\r\nBITMAP 8,2,2,3,0,") + "\xff\xff" +
                          std::string("\x00\x7f", 2) + "\xff\xff" + "\r\nPRINT 1,1\r\n";

// One byte per dot, rows from the top with no padding, so dot (r, c) is gray[r * width + c]; 0 is
// black.
struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> gray;
};

// A file that can't be opened gives a 0 x 0 image, which fails the caller's comparison. Rows are
// read straight into gray, so the PNG has to be 8-bit grayscale without interlacing.
Png readPng(const std::string& path) {
    Png out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a nonzero value, which skips the reading and
    // falls through to the cleanup below.
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        out.width = static_cast<int>(png_get_image_width(png, info));
        out.height = static_cast<int>(png_get_image_height(png, info));
        out.gray.resize(static_cast<size_t>(out.width) * out.height);
        for (int r = 0; r < out.height; ++r)
            png_read_row(png, out.gray.data() + static_cast<size_t>(r) * out.width, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

std::string blackDots(const Png& p) {
    std::string rows;
    for (int r = 0; r < p.height; ++r) {
        for (int c = 0; c < p.width; ++c)
            rows += p.gray[static_cast<size_t>(r) * p.width + c] == 0 ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

// The thread's lambdas hold this, so the object must stay where it was built.
class Running {
public:
    explicit Running(Options o) {
        auto p = VirtualPrinter::open(o);
        if (!p) throw std::runtime_error(p.error().text());
        printer = std::move(*p);
        thread = std::thread([this] { printer->run([this](const JobReport& r) { jobs.push_back(r); }); });
    }
    ~Running() { finish(); }
    // Stops taking jobs; the jobs taken so far are reported by then.
    void finish() {
        // Stop comes before join because run() returns only after a stop. A second call, as from
        // the destructor after a test's own finish(), finds the thread no longer joinable and
        // skips the join.
        printer->stop();
        if (thread.joinable()) thread.join();
    }
    std::string id() const { return "tcp:127.0.0.1:" + std::to_string(printer->port()); }
    std::unique_ptr<VirtualPrinter> printer;
    // Filled on the printer's thread without a lock; the join in finish() is what makes it fit to
    // read.
    std::vector<JobReport> jobs;
    std::thread thread;
};

// A sender on a connection of its own, so the test says when it closes.
class Sender {
public:
    explicit Sender(int port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Sender() { close(); }
    bool send(std::string_view bytes) {
        // False when the connection was refused or not every byte was taken. MSG_NOSIGNAL turns a
        // write to a closed peer into an error; without it SIGPIPE would end the test process.
        return m_connected &&
               ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The answer to a status query, -1 when none came.
    int statusByte() {
        uint8_t byte = 0;
        // Blocks until a byte arrives or the connection ends, so an answer also proves that the
        // printer has taken this connection.
        return ::recv(m_fd, &byte, 1, 0) == 1 ? byte : -1;
    }
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        // Keeps the destructor from closing the same number again, which by then could belong to
        // another descriptor.
        m_fd = -1;
    }

private:
    int m_fd;
    bool m_connected = false;
};

TEST(LabelJob, ReadsBitmapsOfBothLanguages) {
    // 4 mm x 1 mm at 8 dots per mm is 32 x 8 dots, and 2 bytes per row make the bitmap 16 dots
    // wide.
    LabelJob tspl = parseJob(kTspl, 8);
    EXPECT_EQ(tspl.language, "tspl");
    EXPECT_EQ(tspl.labelWidth, 32);
    EXPECT_EQ(tspl.labelHeight, 8);
    ASSERT_EQ(tspl.bitmaps.size(), 1u);
    EXPECT_EQ(tspl.bitmaps[0].x, 8);
    EXPECT_EQ(tspl.bitmaps[0].width, 16);

    // Height is the total byte count over the bytes per row: 2 / 1 = 2 rows, though the data fills
    // only the first. In ZPL a set bit is black, the reverse of TSPL, so 0x81 gives
    // 1,0,0,0,0,0,0,1.
    LabelJob zpl = parseJob("^XA^PW24^LL4^FO4,1^GFA,2,2,1,81^FS^XZ^XA^FO0,0^GFA,3,3,1,FF00F0^FS^XZ", 8);
    EXPECT_EQ(zpl.language, "zpl");
    EXPECT_EQ(zpl.labelWidth, 24);
    EXPECT_EQ(zpl.labelHeight, 4);
    ASSERT_EQ(zpl.bitmaps.size(), 2u);
    EXPECT_EQ(zpl.bitmaps[0].x, 4);
    EXPECT_EQ(zpl.bitmaps[0].y, 1);
    EXPECT_EQ(zpl.bitmaps[0].height, 2);
    EXPECT_EQ(std::vector<uint8_t>(zpl.bitmaps[0].black.begin(), zpl.bitmaps[0].black.begin() + 8),
              (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(zpl.bitmaps[1].height, 3);

    EXPECT_EQ(parseJob("hello", 8).language, "raw");
    // 100 bytes x 100 rows need 10000 bytes and one follows, so the bitmap is dropped.
    EXPECT_TRUE(parseJob("SIZE 58 mm,40 mm\r\nBITMAP 0,0,100,100,0,\x01", 8).bitmaps.empty());
}

TEST(LabelJob, SizesAndCountsPastTheirTypesAreRefused) {
    std::ifstream in(std::string(TOLVANE_SOURCE_DIR) + "/tests/fixtures/tspl_size_past_int.bin",
                     std::ios::binary);
    const std::string hugeSize((std::istreambuf_iterator<char>(in)), {});
    // An unreadable fixture would come back as an empty string, so the test stops here instead of
    // parsing nothing.
    ASSERT_FALSE(hugeSize.empty());
    LabelJob job = parseJob(hugeSize, 8);
    EXPECT_EQ(job.language, "tspl");
    EXPECT_EQ(job.labelWidth, 0);
    EXPECT_EQ(parseJob("SIZE -5 mm,nan mm\r\n", 8).labelWidth, 0);
    EXPECT_EQ(parseJob("SIZE -5 mm,nan mm\r\n", 8).labelHeight, 0);
    EXPECT_EQ(parseJob("SIZE 58 mm,40 mm\r\n", 12).labelHeight, 480);

    // Byte counts whose product wraps around must not pass the length check.
    EXPECT_TRUE(parseJob("SIZE 58 mm,40 mm\r\nBITMAP 0,0,4611686018427387905,4,0,abcd", 8).bitmaps.empty());
    // One row of 2^63 - 1 bytes: its width in dots, eight times that, doesn't fit in 64 bits. In
    // the TSPL case above, (2^62 + 1) x 4 wraps to 4, exactly the length of "abcd".
    EXPECT_TRUE(parseJob("^XA^GFA,1,9223372036854775807,9223372036854775807,FFFF^XZ", 8).bitmaps.empty());
}

TEST(VirtualPrinter, TsplJobArrivesByteExactWithStatusAndPreview) {
    testkit::Sandbox box;
    Options o;
    o.port = 0;
    // Two bits at once: 0x04 is out of paper and 0x40 cover open, and both must appear in the
    // text.
    o.status = 0x44;
    o.outDir = box.path("jobs");
    // Declared after the sandbox, so it is destroyed first and its thread has ended before the
    // directory's owner goes.
    Running printer(o);
    printers::PrintResult r = printers::Print(core::Config{}, printer.id(), "tspl", kTspl);
    printer.finish();
    const auto& jobs = printer.jobs;
    EXPECT_FALSE(r.error) << r.error.text();
    EXPECT_EQ(r.status, "out of paper, cover open");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(testkit::slurp(jobs[0].saved), kTspl);
    EXPECT_EQ(jobs[0].status, "0x44 (out of paper, cover open)");
    ASSERT_EQ(jobs[0].previews.size(), 1u);
    Png png = readPng(jobs[0].previews[0]);
    // The bitmap sits at x 8, y 2, so its row 1 is label row 3. A 0 bit prints black: 00 7f starts
    // with nine zeros, which gives columns 8 to 16.
    EXPECT_EQ(blackDots(png),
              "................................\n"
              "................................\n"
              "................................\n"
              "........#########...............\n"
              "................................\n"
              "................................\n"
              "................................\n"
              "................................\n");
    EXPECT_EQ(reportLine(jobs[0]), "задание 1: " + std::to_string(kTspl.size()) +
                                       " байт, tspl, статус 0x44 (out of paper, cover open), файл " +
                                       jobs[0].saved + ", превью " + jobs[0].previews[0]);
}

// At the stop, the job being read and one whose connection the printer has
// not taken yet (it takes one at a time) are both read to their end.
TEST(VirtualPrinter, StopTakesEveryJobAlreadySentToItsEnd) {
    testkit::Sandbox box;
    Options o;
    o.port = 0;
    o.outDir = box.path("jobs");
    Running printer(o);
    Sender reading(printer.printer->port());
    ASSERT_TRUE(reading.send("SIZE 4 mm,1 mm\r\n\x1b!?"));
    // Without this wait the second connection could be opened before the first is known to be in
    // service.
    ASSERT_EQ(reading.statusByte(), 0);  // answered, so being read now
    Sender waiting(printer.printer->port());
    ASSERT_TRUE(waiting.send(kTspl));
    // The kernel completes the connection and holds its bytes before the printer accepts it, so
    // the sender can already be gone.
    waiting.close();

    // Only stop(), not finish(): joining here would wait on a job whose second half this same
    // thread has yet to send.
    printer.printer->stop();
    ASSERT_TRUE(reading.send("CLS\r\nPRINT 1,1\r\n"));
    reading.close();
    printer.finish();
    ASSERT_EQ(printer.jobs.size(), 2u);
    // The three bytes of the status query, sent in the middle of the job, are not part of what is
    // saved.
    EXPECT_EQ(testkit::slurp(printer.jobs[0].saved), "SIZE 4 mm,1 mm\r\nCLS\r\nPRINT 1,1\r\n");
    EXPECT_EQ(testkit::slurp(printer.jobs[1].saved), kTspl);
    EXPECT_FALSE(Sender(printer.printer->port()).send("late")) << "a connection after the stop is refused";
}

TEST(VirtualPrinter, StatusFileChangesTheAnswerWhileRunning) {
    testkit::Sandbox box;
    Options o;
    o.port = 0;
    o.outDir = box.path("jobs");
    o.statusFile = box.path("status");
    Running printer(o);
    // The status file hasn't been written yet, so the answer comes from Options::status, 0.
    EXPECT_EQ(printers::Print(core::Config{}, printer.id(), "tspl", "PRINT 1\r\n").status, "ready");
    box.write(o.statusFile, "0x04\n");
    EXPECT_EQ(printers::Print(core::Config{}, printer.id(), "tspl", "PRINT 1\r\n").status, "out of paper");
}

TEST(VirtualPrinter, RefusingPrinterFailsTheJob) {
    testkit::Sandbox box;
    Options o;
    o.port = 0;
    o.outDir = box.path("jobs");
    o.behaviour = Behaviour::Refuse;
    Running printer(o);
    // A short job could fit whole into the socket buffers and count as sent before the refusal
    // shows; 4 MiB keeps the sender writing for longer.
    printers::PrintResult r =
        printers::Print(core::Config{}, printer.id(), "tspl", std::string(4 << 20, 'x'));
    EXPECT_THAT(r.error.text(), HasSubstr("принтер"));
}

TEST(VirtualPrinter, StalledPrinterTimesOutOnTheClock) {
    testkit::Sandbox box;
    Options o;
    o.port = 0;
    o.outDir = box.path("jobs");
    o.behaviour = Behaviour::Stall;
    Running printer(o);
    // Every 20 ms of real waiting moves this clock by 5 s, so the 30-second limit takes about six
    // turns. Advancing in a loop matters, since a single jump could happen before Print has begun
    // to count.
    base::FakeClock clock;
    // The explicit async policy is needed: a deferred call would never report ready from wait_for,
    // and the loop below would not end. The 16 MiB job is there to overfill the socket buffers, so
    // that the send really blocks.
    auto run = std::async(std::launch::async, [&] {
        return printers::Print(core::Config{}, printer.id(), "tspl", std::string(16 << 20, 'x'));
    });
    while (run.wait_for(20ms) != std::future_status::ready) clock.advance(5s);
    EXPECT_EQ(run.get().error.text(), "принтер 127.0.0.1:" + std::to_string(printer.printer->port()) +
                                          " не принял данные за 30 секунд");
}

}  // namespace
}  // namespace vprinter
