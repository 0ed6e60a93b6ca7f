#include "printers/device_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "base/files.h"
#include "printers/print.h"
#include "testkit/sandbox.h"

namespace printers {
namespace {

// A pseudo-terminal is a real character device that tests can read back.
class Pty {
public:
    Pty() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        m_path = ::ptsname(m_master);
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

}  // namespace
}  // namespace printers
