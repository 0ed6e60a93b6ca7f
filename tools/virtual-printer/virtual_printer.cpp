#include "virtual_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "base/format.h"
#include "base/strings.h"
#include "label_job.h"
#include "preview.h"
#include "printers/tcp_printer.h"

namespace vprinter {
namespace {

constexpr std::string_view kQuery = "\x1b!?";
// After stop(), how long a sender that neither sends nor closes is waited for.
constexpr int kDrainIdleMs = 10000;

void resetConnection(int fd) {
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

}  // namespace

std::string reportLine(const JobReport& r) {
    std::string line = base::format("задание %d: %d байт, %s, ", r.number, r.bytes, r.language);
    line += r.status.empty() ? "статус не спрашивали" : "статус " + r.status;
    line += ", файл " + r.saved;
    for (const auto& p : r.previews) line += ", превью " + p;
    return line;
}

base::Result<std::unique_ptr<VirtualPrinter>> VirtualPrinter::open(const Options& options) {
    if (base::Error e = base::mkdirAll(options.outDir, 0755)) return base::fail(e);
    // Non-blocking, so the connections waiting at stop() can be taken until none is left.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (options.behaviour == Behaviour::Stall) {
        // A small window fills quickly, so a sender sees the stall early.
        int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(options.port));
    socklen_t len = sizeof addr;
    if (::inet_pton(AF_INET, options.host.c_str(), &addr.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 8) != 0) {
        base::Error e =
            base::errorf("порт %s:%d не открыт: %s", options.host, options.port, std::strerror(errno));
        ::close(fd);
        return base::fail(e);
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        base::Error e = base::errorf("принтер не запущен: %s", std::strerror(errno));
        ::close(fd);
        return base::fail(e);
    }
    return std::unique_ptr<VirtualPrinter>(new VirtualPrinter(options, fd, ntohs(addr.sin_port), wake));
}

VirtualPrinter::VirtualPrinter(const Options& options, int listenFd, int port, const int wake[2])
    : m_options(options), m_listen(listenFd), m_port(port), m_wakeRead(wake[0]), m_wakeWrite(wake[1]) {}

VirtualPrinter::~VirtualPrinter() {
    if (m_listen >= 0) ::close(m_listen);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

// Safe in a signal handler: a flag and one byte into the wake pipe.
void VirtualPrinter::stop() {
    m_stopped = true;
    const char byte = 0;
    (void)!::write(m_wakeWrite, &byte, 1);
}

// A sender's connect returns once the kernel has queued the connection, so
// the jobs sent before stop() are all either being read or waiting here.
// Those are taken to their end; a connection made after the last one taken
// is refused.
void VirtualPrinter::run(const std::function<void(const JobReport&)>& onJob) {
    for (;;) {
        if (!m_stopped && waitFor(m_listen, POLLIN) != Wait::ready) continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && !m_stopped) continue;
            break;
        }
        if (m_options.behaviour == Behaviour::Refuse)
            resetConnection(fd);
        else
            serve(fd, onJob);
    }
    ::close(m_listen);
    m_listen = -1;
}

// Until stop() a wait has no limit but the stop itself; after it, a sender
// silent for kDrainIdleMs is given up on.
VirtualPrinter::Wait VirtualPrinter::waitFor(int fd, short events) const {
    const bool stopping = m_stopped;
    pollfd p[2] = {{fd, events, 0}, {m_wakeRead, POLLIN, 0}};
    const int ready = ::poll(p, stopping ? 1 : 2, stopping ? kDrainIdleMs : -1);
    if (ready == 0) return Wait::silent;
    return ready > 0 && p[0].revents != 0 ? Wait::ready : Wait::again;
}

uint8_t VirtualPrinter::currentStatus() const {
    if (m_options.statusFile.empty()) return m_options.status;
    auto text = base::readFile(m_options.statusFile);
    if (!text) return m_options.status;
    return static_cast<uint8_t>(std::strtoul(std::string(base::trimSpace(*text)).c_str(), nullptr, 0));
}

void VirtualPrinter::serve(int fd, const std::function<void(const JobReport&)>& onJob) {
    std::string job, status;
    char buf[65536];
    const bool stall = m_options.behaviour == Behaviour::Stall;
    // A stalled printer never reads; it only notices the sender giving up,
    // or its own stop. Any other reads the job to its end.
    while (!(stall && m_stopped)) {
        const Wait w = waitFor(fd, stall ? POLLRDHUP : POLLIN);
        if (w == Wait::silent) break;
        if (w == Wait::again) continue;
        if (stall) break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        job.append(buf, static_cast<size_t>(n));
        // The query is an immediate command: it is answered where it arrives
        // and is no part of the label.
        if (std::string_view(job).ends_with(kQuery)) {
            job.resize(job.size() - kQuery.size());
            ++m_queries;
            if (!m_options.answersStatus) continue;
            uint8_t s = currentStatus();
            ::send(fd, &s, 1, MSG_NOSIGNAL);
            status = base::format("0x%02x (%s)", s, printers::tsplStatus(s));
        }
    }
    ::close(fd);
    if (m_options.behaviour == Behaviour::Stall) return;
    onJob(keep(job, status));
}

JobReport VirtualPrinter::keep(const std::string& job, const std::string& status) {
    JobReport r;
    r.number = ++m_jobs;
    r.bytes = job.size();
    r.status = status;
    const std::string stem = base::joinPath(m_options.outDir, base::format("job-%04d", r.number));
    r.saved = stem + ".bin";
    if (base::writeFileAtomic(r.saved, job, 0644)) r.saved += " (не записан)";
    LabelJob label = parseJob(job, m_options.dotsPerMM);
    r.language = label.language;
    for (size_t i = 0; i < label.bitmaps.size(); ++i) {
        std::string png = base::format("%s-%d.png", stem, i + 1);
        if (!writePreview(png, label, label.bitmaps[i])) r.previews.push_back(png);
    }
    return r;
}

}  // namespace vprinter
