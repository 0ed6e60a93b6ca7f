// A virtual printer on 127.0.0.1 for the drop tests, run on a thread of its
// own; it keeps the reports of the jobs it took.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "virtual_printer.h"

namespace drop::testing {

class PrinterOnLoopback {
public:
    explicit PrinterOnLoopback(const std::string& outDir) {
        vprinter::Options o;
        o.port = 0;
        o.outDir = outDir;
        auto p = vprinter::VirtualPrinter::open(o);
        if (!p) throw std::runtime_error(p.error().text());
        m_printer = std::move(*p);
        m_thread = std::thread(
            [this] { m_printer->run([this](const vprinter::JobReport& r) { m_jobs.push_back(r); }); });
    }
    ~PrinterOnLoopback() { finish(); }
    // The jobs taken so far; the printer takes no more.
    const std::vector<vprinter::JobReport>& finish() {
        m_printer->stop();
        if (m_thread.joinable()) m_thread.join();
        return m_jobs;
    }
    std::string id() const { return "tcp:127.0.0.1:" + std::to_string(m_printer->port()); }

private:
    std::unique_ptr<vprinter::VirtualPrinter> m_printer;
    std::vector<vprinter::JobReport> m_jobs;
    std::thread m_thread;
};

}  // namespace drop::testing
