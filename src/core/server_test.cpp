/*
 * Runs the calls against a local HTTP server and compares status and error text exactly in most
 * cases, and checks maskTokens on plain strings. The server answers on other threads while the
 * test thread waits in the call, so handlers share data with the test through a mutex or an
 * atomic. Further tests hold the calls to their bounds on bytes, values and time. The timeout is
 * process-wide, so the test that shortens it sets it back.
 */
#include "core/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "testkit/http_server.h"
#include "testkit/sanitizer.h"

using ::testing::HasSubstr;

namespace core {
namespace {

struct Answer {
    std::string job;
};
// The call template finds this overload through the namespace of Answer, so the two must stay in
// the same namespace.
bool decode(const base::Json& v, Answer& a) { return base::JsonFields(v).field("job", a.job).ok(); }

// An empty token stands for an agent not yet paired: send then leaves out the Authorization
// header.
Config configFor(const std::string& server, const std::string& token = "") {
    Config cfg;
    cfg.Server = server;
    cfg.setAuth(token, "");
    return cfg;
}

TEST(Call, SendsTheAgentHeadersUnderThePathPrefix) {
    testkit::HttpServer http;
    std::mutex mu;
    std::vector<httplib::Request> seen;
    http.server().Post(R"(/prefix/agent/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu);
        seen.push_back(req);
        // Answer has no field for "other", and the answer must decode all the same.
        res.set_content(R"({"job":"42","other":[1,2]})", "application/json");
    });
    http.start();

    base::Json request = {{"printers", base::Json::array()}, {"state", "ok"}};
    Answer answer;
    CallResult paired = call(configFor(http.url() + "/prefix", "secret"), "/agent/poll", request, answer);
    EXPECT_EQ(paired.status, 200);
    EXPECT_FALSE(paired.error);
    EXPECT_EQ(answer.job, "42");
    // No target is passed, so the body of this answer is not parsed.
    CallResult unpaired = call(configFor(http.url() + "/prefix"), "/agent/claim", base::Json::object());
    EXPECT_EQ(unpaired.status, 200);

    // The handler stores a request before it is answered, so both are here once the calls have
    // returned.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/prefix/agent/poll");
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, R"({"printers":[],"state":"ok"})");
    EXPECT_EQ(seen[0].get_header_value("User-Agent"), "Tolvane/0.8.0 (darwin)");
    EXPECT_EQ(seen[0].get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].get_header_value("Authorization"), "Bearer secret");
    EXPECT_EQ(seen[1].path, "/prefix/agent/claim");
    EXPECT_FALSE(seen[1].has_header("Authorization"));
}

TEST(Call, ErrorRules) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        // Chooses between the template that decodes into an Answer and the plain call without a
        // decoder.
        bool withTarget;
        int wantStatus;
        std::string wantError;
    };
    // Longer than both 200-character cuts in send's errors, the one for a quoted body and the one
    // for the server's own message.
    const std::string long300(300, 'z');
    // Below 300 the error quotes the masked body; from 300 up it is the server's message or "HTTP"
    // with the status. The row with "Error" also expects the member to be found in another letter
    // case.
    const Case cases[] = {
        {"empty 200 body", 200, "", true, 200, "сервер ответил не JSON: "},
        {"long non-JSON", 200, long300, true, 200, "сервер ответил не JSON: " + long300.substr(0, 200)},
        {"wrong member type", 200, R"({"job":5})", true, 200, R"(сервер ответил не JSON: {"job":5})"},
        {"no target reads nothing", 200, "garbage", false, 200, ""},
        {"500 with error", 500, R"({"Error":"устройство не найдено"})", true, 500, "устройство не найдено"},
        {"500 long error cut", 500, R"({"error":")" + long300 + R"("})", true, 500, long300.substr(0, 200)},
        {"token kept out of the error", 200, R"({"token":"s3cret","job":5})", true, 200,
         R"(сервер ответил не JSON: {"token":"***","job":5})"},
        {"500 empty error", 500, R"({"error":""})", true, 500, "HTTP 500"},
        {"500 plain text", 500, "Internal Server Error", true, 500, "HTTP 500"},
        {"403 no body", 403, "", false, 403, "HTTP 403"},
        {"redirect not followed", 302, "", true, 302, "HTTP 302"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::HttpServer http;
        http.server().Post("/agent/x", [&](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            // Following this would end in a failed connection and status 0 instead of 302.
            if (c.status == 302) res.set_header("Location", "http://127.0.0.1:1/elsewhere");
            res.set_content(c.body, "text/plain");
        });
        http.start();
        Answer answer;
        CallResult r = c.withTarget ? call(configFor(http.url()), "/agent/x", base::Json::object(), answer)
                                    : call(configFor(http.url()), "/agent/x", base::Json::object());
        EXPECT_EQ(r.status, c.wantStatus);
        EXPECT_EQ(r.error.text(), c.wantError);
    }
}

TEST(MaskTokens, HidesEveryTokenValue) {
    struct Case {
        const char* body;
        const char* masked;
    };
    // In the second row the backslashes pair up as \" and \\, so the quote after them closes the
    // value. For [["t"],{"x":"y"}] the depth goes 1, 2, 1, 2, 1, 0, and the value ends at the last
    // bracket. Values that are never closed are masked to the end of the text, so no closing brace
    // follows the mask.
    const Case cases[] = {
        {R"({"token":"abc","device":1})", R"({"token":"***","device":1})"},
        {R"({ "Token" : "a\"b\\", "x": "token"})", R"({ "Token" : "***", "x": "token"})"},
        {R"({"access_token":"q","nested":{"TOKEN":"w"}})",
         R"({"access_token":"***","nested":{"TOKEN":"***"}})"},
        {R"({"token":"cut off)", R"({"token":"***")"},
        {R"(not json "token": "t" at all)", R"(not json "token": "***" at all)"},
        {R"({"token":5,"a":1})", R"({"token":"***","a":1})"},
        {R"({"token":["t1","t2"],"a":1})", R"({"token":"***","a":1})"},
        {R"({"token":{"v":"t]}\"","n":[1]},"a":1})", R"({"token":"***","a":1})"},
        {R"({"tokens":[["t"],{"x":"y"}])", R"({"tokens":"***")"},
        {R"({"token":[)", R"({"token":"***")"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(maskTokens(c.body), c.masked);
    }
}

// The claim's answer holds the credentials: one the agent cannot read is
// reported without a byte of it, whatever its shape.
TEST(CallForCredentials, AnAnswerThatDoesNotDecodeIsNotQuoted) {
    // One body is not JSON at all; the others parse but have the wrong shape. In ["TOKEN-7f3a"]
    // the string has no colon after it, so maskTokens would leave it as it is, which is why the
    // error may hold no more than a length.
    const char* const bodies[] = {
        R"(["TOKEN-7f3a"])", R"({"token":["TOKEN-7f3a"]})",         R"("TOKEN-7f3a")",
        "TOKEN-7f3a",        R"({"token":{"value":"TOKEN-7f3a"}})", R"({"device":"TOKEN-7f3a","token":1})",
    };
    for (const std::string body : bodies) {
        SCOPED_TRACE(body);
        testkit::HttpServer http;
        http.server().Post("/agent/claim", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
        http.start();
        struct Claim {
            std::string token, device;
        } answer;
        CallResult r = callForCredentials(
            configFor(http.url()), "/agent/claim", base::Json::object(), [&answer](const base::Json& v) {
                return base::JsonFields(v).field("token", answer.token).field("device", answer.device).ok();
            });
        EXPECT_EQ(r.status, 200);
        // Compared as a whole, so a single quoted byte would fail it. The bare TOKEN-7f3a gives a
        // length of 10.
        EXPECT_EQ(r.error.text(), "сервер ответил не JSON (" + std::to_string(body.size()) + " байт)");
    }
}

TEST(Call, TransportFailuresHaveStatusZero) {
    CallResult refused = call(configFor("http://127.0.0.1:1"), "/agent/poll", base::Json::object());
    EXPECT_EQ(refused.status, 0);
    EXPECT_TRUE(refused.error);
    EXPECT_THAT(refused.error.text(), HasSubstr("127.0.0.1:1/agent/poll"));

    // The bracket of the IPv6 address is never closed, so the URL does not parse; that too is
    // reported as no answer received.
    CallResult malformed = call(configFor("http://[::1"), "/agent/poll", base::Json::object());
    EXPECT_EQ(malformed.status, 0);
    EXPECT_TRUE(malformed.error.text().starts_with("parse ")) << malformed.error.text();
}

TEST(Call, StopsReadingPastTheCap) {
    testkit::HttpServer http;
    // 512 MiB is eight times kMaxAnswerBytes, so a client that read on to the end would stand out
    // clearly.
    constexpr size_t kChunk = 1 << 20, kTotal = size_t{512} << 20;
    std::atomic<size_t> sent{0};
    http.server().Post("/agent/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kTotal, "application/octet-stream",
                                 [&](size_t offset, size_t, httplib::DataSink& sink) {
                                     static const std::string chunk(kChunk, 'x');
                                     // The write fails once the client has hung up, which ends the
                                     // sending early.
                                     if (!sink.write(chunk.data(), chunk.size())) return false;
                                     sent = offset + kChunk;
                                     return offset + kChunk < kTotal;
                                 });
    });
    http.start();
    Answer answer;
    CallResult r = call(configFor(http.url()), "/agent/big", base::Json::object(), answer);
    // The status line came before the cap was hit, so the status is kept and the cut body is
    // reported like any other that does not decode.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error.text(), "сервер ответил не JSON: " + std::string(200, 'x'));
    // Half of the total is 256 MiB, well above the 64 MiB cap, which leaves room for bytes written
    // to socket buffers but never read.
    EXPECT_LT(sent.load(), kTotal / 2);  // the rest was never read
}

// Peak resident memory of this process in bytes (VmHWM).
size_t peakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The kernel gives the figure in kB, so "VmHWM: 2048 kB" becomes 2097152 bytes: stoul skips
    // the blanks and stops at the unit. The result is 0 when there is no such line.
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

// 60 MiB of empty objects inside the size cap: tens of millions of values
// that would take gigabytes once built are refused after one counting pass.
TEST(Call, AnswerOfMillionsOfValuesIsRefusedWithinASmallMultipleOfItsSize) {
    if (testkit::kSanitizer) GTEST_SKIP() << "a sanitizer's quarantine and shadow memory are resident too";
    testkit::HttpServer http;
    // "[" + "{}," repeated + "{}" + "]", made as it is sent.
    constexpr size_t kValues = size_t{20} << 20, kTotal = 3 * kValues + 1;
    // The length is 1 for "[", 3 for each value but the last with its comma, 2 for the last and 1
    // for "]", which makes 3 * kValues + 1.
    http.server().Post("/agent/poll", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kTotal, "application/json",
                                 [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                     std::string chunk;
                                     const size_t end = offset + std::min<size_t>(length, 1 << 20);
                                     // Positions 1, 2 and 3 give '{', '}' and ',', and so on in
                                     // turn. The last position would fall on a comma and gets the
                                     // closing bracket instead.
                                     for (size_t p = offset; p < end; ++p)
                                         chunk += p == 0 ? '[' : p == kTotal - 1 ? ']' : "{},"[(p - 1) % 3];
                                     return sink.write(chunk.data(), chunk.size());
                                 });
    });
    http.start();
    // The peak never falls, so the difference is what this call adds above the earlier peak, with
    // the memory of the server in the same process counted in.
    const size_t before = peakResident();
    Answer answer;
    CallResult r = call(configFor(http.url()), "/agent/poll", base::Json::object(), answer);
    const size_t grown = peakResident() - before;
    EXPECT_EQ(r.status, 200);
    // The body is inside the byte cap, so it is the limit on values that stops it, and the
    // parser's reason is shown instead of a quote.
    EXPECT_EQ(r.error.text(),
              "сервер ответил не JSON: ответ слишком сложен для разбора: больше 100000 значений");
    std::printf("peak resident memory grew by %zu MiB for a %zu MiB answer\n", grown >> 20, kTotal >> 20);
    // Four times 60 MiB is 240 MiB, far less than twenty million built values would take.
    EXPECT_LT(grown, 4 * kTotal);
}

TEST(Call, ServerThatNeverAnswersTimesOut) {
    testkit::HttpServer http;
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;
    http.server().Post("/agent/poll", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mu);
        // Holds the answer back until the test sets release; the condition also guards against
        // spurious wakeups.
        cv.wait(lock, [&] { return release; });
        res.set_content("{}", "application/json");
    });
    http.start();
    setCallTimeout(std::chrono::milliseconds(300));
    CallResult r = call(configFor(http.url()), "/agent/poll", base::Json::object());
    // Put back before the checks, so the tests that follow run with the usual limit whatever the
    // outcome here.
    setCallTimeout(std::chrono::seconds(30));
    {
        // Without this the handler would wait forever and keep its server thread busy.
        std::lock_guard lock(mu);
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.error);
}

}  // namespace
}  // namespace core
