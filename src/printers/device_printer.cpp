#include "printers/device_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/format.h"

namespace printers {
namespace {

base::Error notADevice(const std::string& path) {
    return base::errorf(
        "путь %q не ведёт к устройству принтера: печать разрешена только в файлы устройств, "
        "например /dev/usb/lp0",
        path);
}

base::Error writeAll(int fd, const std::string& path, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return base::errorf("ошибка записи в %s: %s", path, std::strerror(n < 0 ? errno : EIO));
        done += static_cast<size_t>(n);
    }
    return {};
}

}  // namespace

PrintResult printDevice(std::string_view pathView, std::string_view bytes) {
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
    if (err.ok()) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (err.ok()) err = writeAll(fd, path, bytes);
    if (::close(fd) != 0 && err.ok())
        err = base::errorf("ошибка записи в %s: %s", path, std::strerror(errno));
    return {"", err};
}

}  // namespace printers
