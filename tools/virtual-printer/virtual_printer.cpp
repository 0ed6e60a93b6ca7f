#include "virtual_printer.h"

#include <arpa/inet.h>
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
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    return std::unique_ptr<VirtualPrinter>(new VirtualPrinter(options, fd, ntohs(addr.sin_port)));
}

VirtualPrinter::VirtualPrinter(const Options& options, int listenFd, int port)
    : m_options(options), m_listen(listenFd), m_port(port) {}

VirtualPrinter::~VirtualPrinter() { ::close(m_listen); }

void VirtualPrinter::stop() {
    m_stopped = true;
    ::shutdown(m_listen, SHUT_RDWR);
}

void VirtualPrinter::run(const std::function<void(const JobReport&)>& onJob) {
    while (!m_stopped) {
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (m_options.behaviour == Behaviour::Refuse)
            resetConnection(fd);
        else
            serve(fd, onJob);
    }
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
    while (!m_stopped) {
        const bool stall = m_options.behaviour == Behaviour::Stall;
        // A stalled printer never reads; it only notices the sender giving up.
        pollfd p{fd, static_cast<short>(stall ? POLLRDHUP : POLLIN), 0};
        if (::poll(&p, 1, 200) <= 0) continue;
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
