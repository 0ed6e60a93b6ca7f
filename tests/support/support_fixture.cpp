/*
 * Pairs a configuration with a local demo service, then runs a support loop against it on a thread
 * driven by the fake clock. Requests pass a hook that counts them and may answer in the service's
 * place. The loop's callbacks record into members guarded by mu, which tests must also hold while
 * reading them during a run.
 */
#include "support/support_fixture.h"

#include <algorithm>

namespace support::testing {

SupportFixture::SupportFixture() {
    resetChat();
    core::setCallTimeout(10s);
    setChatTimeout(10s);
    service.install(http.server());
    side.install(http.server());
    http.server().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The answer is copied under the lock and called outside it, so it may itself use
        // answerFor or requestsTo without a deadlock.
        Answer answer;
        {
            std::lock_guard lock(mu);
            ++m_requests[req.path];
            if (auto it = m_answers.find(req.path); it != m_answers.end()) answer = it->second;
        }
        if (!answer) return httplib::Server::HandlerResponse::Unhandled;
        answer(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    http.start();
    cfg.Server = http.url();
    service.addCode("TEST-CODE");
    base::OrderedJson claim = base::OrderedJson::object();
    claim["code"] = "TEST-CODE";
    base::Json answer;
    EXPECT_FALSE(core::call(cfg, "/agent/claim", claim, answer).error);
    cfg.setAuth(answer["token"].get<std::string>(), answer["device"].get<std::string>());
}

// The loop's thread uses the members, and destroying a joinable std::thread would end the program,
// so it is joined first.
SupportFixture::~SupportFixture() { stopLoop(); }

void SupportFixture::answerFor(const std::string& path, Answer answer) {
    std::lock_guard lock(mu);
    if (answer)
        m_answers[path] = std::move(answer);
    else
        m_answers.erase(path);
}

int SupportFixture::requestsTo(const std::string& path) {
    std::lock_guard lock(mu);
    // A path not asked for yet gives 0.
    return m_requests[path];
}

bool SupportFixture::featureOn(std::string_view name) {
    std::lock_guard lock(mu);
    return std::find(features.begin(), features.end(), name) != features.end();
}

void SupportFixture::runLoop(void (*loop)(const core::Config&, const LoopSide&)) {
    LoopSide s;
    s.featureOn = [this](std::string_view name) { return featureOn(name); };
    // Returns false once stopLoop has set m_stop, which tells the loop to end.
    s.sleep = [this](base::Duration d) {
        base::sleepFor(d);
        return !m_stop.load();
    };
    s.chatNew = [this](int unread) {
        std::lock_guard lock(mu);
        chatNews.push_back(unread);
    };
    s.pushUI = [this] {
        std::lock_guard lock(mu);
        ++pushes;
    };
    s.showNotice = [this](int count, const notice& first) {
        std::function<void(int, const notice&)> extra;
        {
            std::lock_guard lock(mu);
            shown.emplace_back(count, first);
            extra = onShow;
        }
        if (extra) extra(count, first);
    };
    m_stop = false;
    m_loop = std::thread([this, loop, s] { loop(cfg, s); });
    // Returns only when the loop has reached its first sleep, so a test can advance the clock at
    // once.
    ASSERT_TRUE(clock.awaitSleepers(1));
}

void SupportFixture::stopLoop() {
    if (!m_loop.joinable()) return;
    // The flag must be set before the clock moves, or the woken loop could read it as false and
    // sleep again, leaving join waiting.
    m_stop = true;
    clock.advance(61s);
    m_loop.join();
}

}  // namespace support::testing
