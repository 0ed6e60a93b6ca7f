// Test help: a paired agent core against the demo service on 127.0.0.1 and
// the virtual printer, on the fake clock, with a fresh data folder.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/claim.h"
#include "backup/backup_now.h"
#include "base/clock.h"
#include "core/server.h"
#include "demo_service.h"
#include "demo_support.h"
#include "native/fake/fake_bridge.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"
#include "testkit/sanitizer.h"
#include "virtual_printer.h"

namespace app::testing {

using namespace std::chrono_literals;

// Answers requests in place of the demo service while it returns true.
using Fault = std::function<bool(const httplib::Request&, httplib::Response&)>;

class AgentFixture : public ::testing::Test {
protected:
    AgentFixture() {
        fake::reset();
        core::setCallTimeout(10s);
        demo.setPollEvery(2);
        demo.install(http.server());
        support.install(http.server());
        http.server().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            return intercept(req, res) ? httplib::Server::HandlerResponse::Handled
                                       : httplib::Server::HandlerResponse::Unhandled;
        });
        http.start();
        startPrinter();
        cfg.Server = http.url();
        cfg.setNetwork(std::vector<std::string>{printerAddress()});
        a.cfg = &cfg;
        a.supportLoops = false;
        // The backup loop starts once per process and would add its own
        // sleeper to the job loop's, which these tests count: the fixture
        // takes that one start (the backup tests run the loop itself).
        backup::startBackupLoop(cfg, {.spawn = [](std::function<void()>) {}, .sleep = {}, .offered = {}});
    }
    ~AgentFixture() override {
        stopTasks();
        printer->stop();
        printerThread.join();
    }

    // A task may be waiting for a deadline on the fake clock rather than
    // sleeping on it (the doctor's wait for a status byte, say), which the
    // stop does not cut short: the clock moves on until every task ended.
    void stopTasks() {
        std::atomic<bool> stopped = false;
        std::thread mover([&] {
            while (!stopped) {
                clock.advance(std::chrono::seconds(1));
                std::this_thread::yield();
            }
        });
        a.tasks.stop();
        stopped = true;
        mover.join();
    }

    std::string printerAddress() const { return "127.0.0.1:" + std::to_string(printer->port()); }
    std::string printerID() const { return "tcp:" + printerAddress(); }

    // Claims a code of the demo service and starts the job loop.
    void startPaired() {
        demo.addCode("TEST-CODE");
        ASSERT_FALSE(claimCode(cfg, "TEST-CODE"));
        a.paired = true;
        a.startAgent();
    }

    void setFault(Fault f) {
        std::lock_guard lock(m_mu);
        m_fault = std::move(f);
    }

    // The fake-clock times at which polls arrived.
    std::vector<base::TimePoint> pollTimes() {
        std::lock_guard lock(m_mu);
        return m_pollTimes;
    }
    bool awaitPolls(size_t n) {
        std::unique_lock lock(m_mu);
        return m_cv.wait_for(lock, 10s, [&] { return m_pollTimes.size() >= n; });
    }

    // The loop is waiting; after w less a millisecond it still is, after w it goes on.
    void expectWait(base::Duration w) {
        ASSERT_TRUE(clock.awaitSleepers(1));
        clock.advance(w - 1ms);
        EXPECT_EQ(clock.sleepers(), 1) << "woke before " << std::chrono::duration<double>(w).count() << " s";
        clock.advance(1ms);
    }

    demo::JobRecord jobOnceReported(const std::string& id) {
        demo.waitUntil(
            [&](const demo::Service& s) {
                for (const auto& j : s.jobs())
                    if (j.id == id) return j.state == "printed" || j.state == "failed";
                return false;
            },
            // A sanitizer build takes tens of seconds for a job of megabytes.
            testkit::kSanitizer ? 120s : 10s);
        for (const auto& j : demo.jobs())
            if (j.id == id) return j;
        return {};
    }

    bool awaitDocuments(size_t n) { return fake::waitForStateDocuments(n); }

    std::vector<std::string> printedJobs() {
        std::lock_guard lock(m_mu);
        return m_printed;
    }

    // The printer notes a job once its connection has closed, which may be
    // after the agent has reported it; so wait (at most 10 s) for n jobs.
    std::vector<std::string> awaitPrinted(size_t n) {
        std::unique_lock lock(m_mu);
        m_cv.wait_for(lock, 10s, [&] { return m_printed.size() >= n; });
        return m_printed;
    }

    testkit::Sandbox sandbox;
    base::FakeClock clock;
    demo::Service demo;
    demo::Support support{demo};
    testkit::HttpServer http;
    std::unique_ptr<vprinter::VirtualPrinter> printer;
    std::thread printerThread;
    core::Config cfg;
    App a;

private:
    void startPrinter() {
        vprinter::Options o;
        o.port = 0;
        o.outDir = sandbox.path("printer");
        auto opened = vprinter::VirtualPrinter::open(o);
        ASSERT_TRUE(opened) << opened.error().text();
        printer = std::move(*opened);
        printerThread = std::thread([this] {
            printer->run([this](const vprinter::JobReport& r) {
                std::lock_guard lock(m_mu);
                m_printed.push_back(testkit::slurp(r.saved));
                m_cv.notify_all();
            });
        });
    }

    bool intercept(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_mu);
        if (req.path == "/agent/poll") {
            m_pollTimes.push_back(base::now());
            m_cv.notify_all();
        }
        return m_fault && m_fault(req, res);
    }

    std::mutex m_mu;
    std::condition_variable m_cv;
    Fault m_fault;
    std::vector<base::TimePoint> m_pollTimes;
    std::vector<std::string> m_printed;
};

}  // namespace app::testing
