/*
 * Runs Service and Support together behind one local HTTP server. The fixture installs both, pairs
 * a device through /agent/claim and keeps its token; the tests then send requests as the agent or
 * the chat page would and call support directly to post answers and notices or inspect what was
 * recorded. A fake clock makes passes expire without waiting.
 */
#include "demo_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"
#include "testkit/http_server.h"

using ::testing::HasSubstr;

namespace demo {
namespace {

using namespace std::chrono_literals;

class DemoSupport : public ::testing::Test {
protected:
    // The client needs the port, so it is made after the server starts, and the code must be added
    // before it can be claimed. The token from the claim is what bearer() sends later.
    DemoSupport() {
        service.install(http.server());
        support.install(http.server());
        http.start();
        client = std::make_unique<httplib::Client>("127.0.0.1", http.port());
        service.addCode("TEST-CODE");
        token = base::parseJson(post("/agent/claim", R"({"code":"TEST-CODE"})")->body)->value("token", "");
    }
    httplib::Result post(const std::string& path, const std::string& body, httplib::Headers headers = {}) {
        return client->Post(path, headers, body, "application/json");
    }
    httplib::Headers bearer() { return {{"Authorization", "Bearer " + token}}; }
    // A request without a response and a body that isn't JSON both come back as null.
    base::Json json(const httplib::Result& r) {
        return r ? base::parseJson(r->body).value_or(nullptr) : nullptr;
    }
    base::Json state(const std::string& pass) {
        return json(client->Get("/chat/api/state", {{"X-Chat-Token", pass}}));
    }

    // service and support are declared before http, so they are destroyed after it and outlive the
    // server whose handlers point at them.
    base::FakeClock clock;
    Service service;
    Support support{service};
    testkit::HttpServer http;
    std::unique_ptr<httplib::Client> client;
    std::string token;
};

// No token and an unknown token must be refused alike. The last check shows that the same request
// passes with the paired device's token.
TEST_F(DemoSupport, AgentEndpointsWantAPairedDevice) {
    for (const char* path : {"/agent/chat", "/agent/profile-link", "/agent/notices", "/agent/diag"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(post(path, "{}")->status, 401);
        EXPECT_EQ(post(path, "{}", {{"Authorization", "Bearer nope"}})->status, 401);
    }
    EXPECT_EQ(post("/agent/profile-link", "{}", bearer())->status, 200);
}

TEST_F(DemoSupport, APassServesUntilItExpires) {
    post("/chat/pass-life?seconds=600", "");
    const base::Json pass = json(post("/agent/chat", "{}", bearer()));
    const std::string t = pass["token"];
    EXPECT_EQ(pass["api"], "http://127.0.0.1:" + std::to_string(http.port()) + "/chat/api/");
    EXPECT_EQ(state(t)["ok"], true);
    EXPECT_EQ(state("other")["ok"], false);
    support.answer("Здравствуйте");
    EXPECT_EQ(state(t)["unread"], 1);
    EXPECT_EQ(json(post("/chat/api/send", R"({"body":"Спасибо"})", {{"X-Chat-Token", t}}))["ok"], true);
    // The answer came first, so the user's message is at index 1.
    ASSERT_EQ(support.messages().size(), 2u);
    EXPECT_EQ(support.messages()[1].body, "Спасибо");
    client->Get("/chat");
    EXPECT_EQ(state(t)["unread"], 0) << "the page reads the answers";
    EXPECT_EQ(state(t)["last"], 1);
    // Ten minutes are exactly the 600 seconds set above, so this lands on the expiry second
    // itself, where the pass must already be refused.
    clock.advance(10min);
    EXPECT_EQ(state(t)["ok"], false);
    EXPECT_EQ(json(post("/chat/api/send", R"({"body":"x"})", {{"X-Chat-Token", t}}))["ok"], false);
}

TEST_F(DemoSupport, NoticesAfterThePosition) {
    support.addNotice("A", "a", "");
    support.addNotice("B", "b", "https://example.com");
    // Ids are 1 and 2, so after=1 leaves only "B".
    base::Json got = json(post("/agent/notices", R"({"after":1,"utc_offset":180})", bearer()));
    ASSERT_EQ(got["notices"].size(), 1u);
    EXPECT_EQ(got["notices"][0]["title"], "B");
    EXPECT_EQ(got["last"], 2);
    EXPECT_EQ(json(post("/agent/notices", R"({"after":2})", bearer()))["last"], 2);
    // The request is kept whole, including "utc_offset", which doesn't affect the reply.
    EXPECT_EQ(support.noticeRequests()[0]["utc_offset"], 180);
}

TEST_F(DemoSupport, PeopleSwitchFeaturesAndFaults) {
    post("/features?name=chat&on=1", "");
    post("/features?name=notices&on=1", "");
    post("/features?name=chat&on=0", "");
    EXPECT_EQ(json(post("/agent/poll", "{}", bearer()))["features"], base::Json::parse(R"(["notices"])"));
    post("/faults?path=/agent/chat&status=503&why=%D0%BD%D0%B5%D1%82", "");
    auto r = post("/agent/chat", "{}", bearer());
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(json(r)["error"], "нет");
    // Takes the place of the 503 fault directly. The request without a status, further down,
    // removes it, and the pass is given again.
    post("/faults?path=/agent/chat&status=0&why=no", "");
    EXPECT_EQ(json(post("/agent/chat", "{}", bearer()))["ok"], false);
    post("/faults?path=/agent/chat", "");
    EXPECT_EQ(post("/agent/chat", "{}", bearer())->status, 200);
    post("/chat/answer", "Ответ");
    EXPECT_EQ(json(client->Get("/chat/messages"))[0]["body"], "Ответ");
    // The client doesn't follow redirects by default, so the 303 itself can be checked.
    auto form = client->Post("/chat/answer", "text=%3Cb%3E", "application/x-www-form-urlencoded");
    EXPECT_EQ(form->status, 303);
    EXPECT_EQ(support.messages().back().body, "<b>");
    // The message is stored as "<b>" and escaped only when a page is built.
    EXPECT_THAT(client->Get("/support")->body, HasSubstr("&lt;b&gt;")) << "shown as text";
    client->Post("/notices", "title=T&text=X&link=", "application/x-www-form-urlencoded");
    EXPECT_EQ(json(post("/agent/notices", R"({"after":0})", bearer()))["notices"][0]["title"], "T");
}

}  // namespace
}  // namespace demo
