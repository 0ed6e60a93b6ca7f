// Test help: network printers for the doctor. The virtual printer on a port
// of its own, and a listener whose queue is full, so a connect to it hangs.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "testkit/sandbox.h"
#include "virtual_printer.h"

namespace doctor::testing {

class RunningPrinter {
public:
    RunningPrinter(const testkit::Sandbox& box, vprinter::Behaviour behaviour, uint8_t status = 0) {
        vprinter::Options o;
        o.port = 0;
        o.outDir = box.path("jobs");
        o.behaviour = behaviour;
        o.status = status;
        auto p = vprinter::VirtualPrinter::open(o);
        if (!p) return;
        m_printer = std::move(*p);
        m_thread = std::thread([this] { m_printer->run([](const vprinter::JobReport&) {}); });
    }
    ~RunningPrinter() {
        if (m_printer) m_printer->stop();
        if (m_thread.joinable()) m_thread.join();
    }
    bool ok() const { return m_printer != nullptr; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_printer->port()); }

private:
    std::unique_ptr<vprinter::VirtualPrinter> m_printer;
    std::thread m_thread;
};

// Listens with no room in its queue and one connection already waiting, so
// the kernel drops every further connect request and the caller times out.
class FullListener {
public:
    FullListener() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        m_ok = ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(m_listen, 0) == 0 &&
               ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
        m_port = ntohs(addr.sin_port);
        m_waiting = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_ok = m_ok && ::connect(m_waiting, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    }
    ~FullListener() {
        ::close(m_waiting);
        ::close(m_listen);
    }
    bool ok() const { return m_ok; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_listen = -1, m_waiting = -1, m_port = 0;
    bool m_ok = false;
};

// A loopback port nobody listens on.
inline std::string closedAddress() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

}  // namespace doctor::testing
