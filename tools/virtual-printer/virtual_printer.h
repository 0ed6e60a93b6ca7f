// A label printer on a raw TCP port of 127.0.0.1: takes jobs, answers the
// TSPL status query, keeps every job and a PNG preview of its bitmaps.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/error.h"

namespace vprinter {

enum class Behaviour { Normal, Stall, Refuse };

struct Options {
    int port = 9100;  // 0 picks a free one
    // The IPv4 address it listens on; another than loopback only inside a
    // test's own network namespace.
    std::string host = "127.0.0.1";
    uint8_t status = 0;
    // When the file exists, its text ("0x04", "4") is the status, read at every query.
    std::string statusFile;
    Behaviour behaviour = Behaviour::Normal;
    // A printer that takes the status query and never answers it.
    bool answersStatus = true;
    std::string outDir = "virtual-printer-jobs";
    int dotsPerMM = 8;
};

struct JobReport {
    int number = 0;
    size_t bytes = 0;
    std::string language;
    std::string status;  // "" when no query came
    std::string saved;
    std::vector<std::string> previews;
};

std::string reportLine(const JobReport& r);

class VirtualPrinter {
public:
    static base::Result<std::unique_ptr<VirtualPrinter>> open(const Options& options);
    ~VirtualPrinter();
    int port() const { return m_port; }
    // Serves one connection at a time, as a printer does, until stop() and
    // every connection made before it has been read to its end.
    void run(const std::function<void(const JobReport&)>& onJob);
    // Any thread, or a signal handler; run() returns once it has drained.
    void stop();
    // Status queries received so far, answered or not; any thread.
    int queries() const { return m_queries; }

private:
    VirtualPrinter(const Options& options, int listenFd, int port, const int wake[2]);
    // again: interrupted, or woken by stop(); silent: a drained sender went quiet.
    enum class Wait { ready, again, silent };
    Wait waitFor(int fd, short events) const;
    void serve(int fd, const std::function<void(const JobReport&)>& onJob);
    uint8_t currentStatus() const;
    JobReport keep(const std::string& job, const std::string& status);

    Options m_options;
    int m_listen;
    int m_port;
    int m_wakeRead, m_wakeWrite;  // stop() writes, so a wait in run() ends
    int m_jobs = 0;
    std::atomic<bool> m_stopped{false};
    std::atomic<int> m_queries{0};
};

}  // namespace vprinter
