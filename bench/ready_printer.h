// A stand-in printer on loopback for the job benchmarks: notes when each
// job's status query (sent right after its last byte) arrives and answers
// "ready". Jobs come one after the other, so the times are in job order.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/loopback.h"

namespace bench {

class ReadyPrinter {
public:
    using Steady = std::chrono::steady_clock;

    ReadyPrinter() {
        m_fd = listenLoopback(64, m_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ReadyPrinter() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }
    std::vector<Steady::time_point> printed() {
        std::lock_guard lock(m_mu);
        return m_printed;
    }
    Steady::time_point lastByte() {
        std::lock_guard lock(m_mu);
        return m_printed.empty() ? Steady::time_point{} : m_printed.back();
    }

private:
    void serve() {
        static constexpr std::string_view kQuery = "\x1b!?";
        for (;;) {
            int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            std::string got;
            char buf[65536];
            ssize_t n;
            while ((n = ::recv(c, buf, sizeof buf, 0)) > 0) {
                got.append(buf, static_cast<size_t>(n));
                if (std::string_view(got).ends_with(kQuery)) {
                    {
                        std::lock_guard lock(m_mu);
                        m_printed.push_back(Steady::now());
                    }
                    char ready = 0;
                    ::send(c, &ready, 1, MSG_NOSIGNAL);
                }
            }
            ::close(c);
        }
    }
    int m_fd, m_port;
    std::thread m_thread;
    std::mutex m_mu;
    std::vector<Steady::time_point> m_printed;
};

}  // namespace bench
