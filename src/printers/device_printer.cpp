#include "printers/device_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/clock.h"
#include "base/format.h"
#include "printers/fd_wait.h"

namespace printers {
namespace {

base::Error notADevice(const std::string& path) {
    return base::errorf(
        "путь %q не ведёт к устройству принтера: печать разрешена только в файлы устройств, "
        "например /dev/usb/lp0",
        path);
}

// A device that takes no byte for this long has stopped: without a limit it
// would hold the job loop for ever.
constexpr auto kWriteIdleLimit = std::chrono::seconds(30);

base::Error stalled(const std::string& path) {
    return base::errorf(
        "устройство %s не принимает данные 30 секунд: проверьте, что принтер включён, в нём есть бумага и "
        "закрыта крышка",
        path);
}

base::Error writeAll(int fd, const std::string& path, std::string_view bytes) {
    size_t done = 0;
    base::MonoTime deadline = base::monoNow() + kWriteIdleLimit;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            deadline = base::monoNow() + kWriteIdleLimit;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFd(fd, POLLOUT, deadline)) return stalled(path);
            continue;
        }
        return base::errorf("ошибка записи в %s: %s", path, std::strerror(n < 0 ? errno : EIO));
    }
    return {};
}

base::Error writePieces(int fd, const std::string& path, const NextPiece& next) {
    std::string piece;
    while (true) {
        auto more = next(piece);
        if (!more) return more.error();
        if (!*more) return {};
        if (base::Error err = writeAll(fd, path, piece)) return err;
    }
}

}  // namespace

PrintResult printDevice(std::string_view path, std::string_view bytes) {
    return printDevice(path, onePiece(bytes));
}

PrintResult printDevice(std::string_view pathView, const NextPiece& next) {
    const std::string path(pathView);
    if (!path.starts_with('/')) return {"", notADevice(path)};
    // Checked before opening: opening a FIFO for writing would wait for a
    // reader, and opening anything else is no business of a printer job.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISCHR(st.st_mode)) return {"", notADevice(path)};
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {"", base::errorf("устройство %s не открывается: %s", path, std::strerror(errno))};
    // The path may have been swapped since the check; the open file decides.
    base::Error err;
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) err = notADevice(path);
    // Left non-blocking: the writes wait through the process clock, so a
    // device that stops reading is given up after the idle limit.
    if (err.ok()) err = writePieces(fd, path, next);
    if (::close(fd) != 0 && err.ok())
        err = base::errorf("ошибка записи в %s: %s", path, std::strerror(errno));
    return {"", err};
}

}  // namespace printers
