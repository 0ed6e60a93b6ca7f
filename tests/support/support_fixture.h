// Test help: a paired configuration against the demo service and its
// support side on 127.0.0.1, a fresh data folder and the fake clock, and a
// way to run one of the support loops in a thread of its own.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "core/config.h"
#include "core/server.h"
#include "demo_service.h"
#include "demo_support.h"
#include "support/chat.h"
#include "support/loops.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"

namespace support::testing {

using namespace std::chrono_literals;

// Answers a request in place of the demo service.
using Answer = std::function<void(const httplib::Request&, httplib::Response&)>;

class SupportFixture : public ::testing::Test {
protected:
    SupportFixture();
    ~SupportFixture() override;

    // Takes over one path until cleared (an empty answer).
    void answerFor(const std::string& path, Answer answer);
    int requestsTo(const std::string& path);

    // Runs loop with a side whose sleep goes through the fake clock; the
    // side's features are those of the demo service's poll answer.
    void runLoop(void (*loop)(const core::Config&, const LoopSide&));
    void stopLoop();
    bool featureOn(std::string_view name);

    testkit::Sandbox sandbox;
    base::FakeClock clock;
    demo::Service service;
    demo::Support side{service};
    core::Config cfg;

    std::mutex mu;
    std::vector<int> chatNews;
    int pushes = 0;
    std::vector<std::pair<int, notice>> shown;
    std::function<void(int, const notice&)> onShow;
    std::vector<std::string> features{"chat", "notices"};

private:
    std::map<std::string, Answer> m_answers;
    std::map<std::string, int> m_requests;
    std::atomic<bool> m_stop{false};
    std::thread m_loop;

protected:
    // Last, so it stops before the members its handlers use go.
    testkit::HttpServer http;
};

}  // namespace support::testing
