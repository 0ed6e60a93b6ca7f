#include "printers/device_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "printers/print.h"
#include "testkit/emulation.h"
#include "testkit/sandbox.h"

namespace printers {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal is a real character device that tests can read back.
class Pty {
public:
    Pty() {
        // qemu-user takes /dev/ptmx from the root QEMU_LD_PREFIX names, where
        // no devpts is mounted beside it; /proc/self/root is outside that root.
        m_master = testkit::underEmulation()
                       ? ::open("/proc/self/root/dev/ptmx", O_RDWR | O_NOCTTY | O_CLOEXEC)
                       : ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        const char* name = ::ptsname(m_master);
        if (name == nullptr) return;
        m_path = name;
        // Held open in raw mode, so the bytes pass unchanged (no CR added to LF).
        m_slave = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t;
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    ~Pty() {
        ::close(m_slave);
        ::close(m_master);
    }
    // "" when no pseudo-terminal could be made.
    const std::string& path() const { return m_path; }
    std::string read(size_t n) {
        std::string out;
        char buf[4096];
        while (out.size() < n) {
            ssize_t got = ::read(m_master, buf, sizeof buf);
            if (got <= 0) break;
            out.append(buf, static_cast<size_t>(got));
        }
        return out;
    }

private:
    int m_master = -1, m_slave = -1;
    std::string m_path;
};

TEST(DevicePrinter, CharacterDeviceReceivesTheBytes) {
    Pty pty;
    ASSERT_NE(pty.path(), "");
    const std::string job("SIZE 58 mm,40 mm\r\nCLS\r\n\x00\x1b\xff\nPRINT 1\r\n", 35);
    PrintResult r = Print(core::Config{}, "dev:" + pty.path(), "tspl", job);
    EXPECT_FALSE(r.error) << r.error.text();
    EXPECT_EQ(r.status, "");
    EXPECT_EQ(pty.read(job.size()), job);
}

TEST(DevicePrinter, AnythingButADeviceIsRefusedUntouched) {
    testkit::Sandbox box;
    const std::string file = box.path("notes.txt");
    box.write(file, "keep me");
    const std::string fifo = box.path("lp.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(file.c_str(), box.path("link").c_str()), 0);
    for (const std::string& path :
         {file, fifo, box.path("link"), std::string("lp0"), std::string("usb/lp0"), box.root()}) {
        SCOPED_TRACE(path);
        PrintResult r = printDevice(path, "PRINT 1\r\n");
        EXPECT_EQ(r.error.text(), "путь \"" + path +
                                      "\" не ведёт к устройству принтера: печать разрешена только в файлы "
                                      "устройств, например /dev/usb/lp0");
    }
    EXPECT_EQ(testkit::slurp(file), "keep me");
}

TEST(DevicePrinter, MissingDeviceGivesTheOpenError) {
    testkit::Sandbox box;
    const std::string path = box.path("lp9");
    EXPECT_EQ(printDevice(path, "x").error.text(),
              "устройство " + path + " не открывается: No such file or directory");
    EXPECT_FALSE(base::pathExists(path));
}

// Runs the print while the process clock moves a second every 5 ms.
PrintResult printAsClockRuns(const std::string& path, const NextPiece& next) {
    base::FakeClock clock;
    auto run = std::async(std::launch::async, [&] { return printDevice(path, next); });
    while (run.wait_for(5ms) != std::future_status::ready) clock.advance(1s);
    return run.get();
}

TEST(DevicePrinter, ADeviceThatStopsReadingFailsTheJobWhileASlowOneFinishes) {
    const std::string job(1 << 20, 'x');
    Pty stopped;
    ASSERT_NE(stopped.path(), "");
    PrintResult r = printAsClockRuns(stopped.path(), onePiece(job));
    EXPECT_EQ(r.error.text(),
              "устройство " + stopped.path() +
                  " не принимает данные 30 секунд: проверьте, что принтер включён, в нём есть "
                  "бумага и закрыта крышка");

    // 4 KB a second of the clock: minutes for the job, in labels of 64 KB.
    Pty slow;
    ASSERT_NE(slow.path(), "");
    std::atomic<bool> done{false};
    std::string got;
    std::thread reader([&] {
        while (got.size() < job.size() && !done) {
            got += slow.read(std::min<size_t>(4096, job.size() - got.size()));
            std::this_thread::sleep_for(5ms);
        }
    });
    size_t at = 0;
    auto labels = [&](std::string& out) -> base::Result<bool> {
        if (at == job.size()) return false;
        out = job.substr(at, 65536);
        at += out.size();
        return true;
    };
    PrintResult finished = printAsClockRuns(slow.path(), labels);
    // On success the reader takes the rest of what the device holds.
    if (finished.error) done = true;
    reader.join();
    EXPECT_FALSE(finished.error) << finished.error.text();
    EXPECT_EQ(got, job);
}

}  // namespace
}  // namespace printers
