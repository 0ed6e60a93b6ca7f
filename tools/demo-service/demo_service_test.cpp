/*
 * Drives a real Service over HTTP on a local port, covering pairing, the job queue and the backup
 * side. The fixture installs the routes, starts the server and connects a client; the tests then
 * act as the agent through post and claim, and as the operator through direct calls on service.
 * The steps within a test build on each other, since tokens, job states and the backup switch
 * carry over from one request to the next.
 */
#include "demo_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "testkit/http_server.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace demo {
namespace {

// Member order matters: destruction runs backwards, so client and http go before service, whose
// address the route handlers hold.
class DemoService : public ::testing::Test {
protected:
    DemoService() {
        service.install(http.server());
        http.start();
        client = std::make_unique<httplib::Client>("127.0.0.1", http.port());
    }
    // An empty token sends no Authorization header at all, which is how the unpaired case is
    // tested.
    httplib::Result post(const std::string& path, const std::string& body, const std::string& token = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        return client->Post(path, headers, body, "application/json");
    }
    // Returns the token, or an empty string for any refusal. The code is pasted into the JSON
    // unescaped, so it must not contain quotes or backslashes.
    std::string claim(const std::string& code) {
        auto r = post("/agent/claim", R"({"code":")" + code + R"("})");
        if (!r || r->status != 200) return "";
        return base::parseJson(r->body)->value("token", "");
    }

    Service service;
    testkit::HttpServer http;
    std::unique_ptr<httplib::Client> client;
};

// Claims with the lower-case form first; the original spelling must then fail, which shows that
// both stand for the same stored code.
TEST_F(DemoService, CodesWorkOnceAndTokensUntilForgotten) {
    const std::string code = service.newCode();
    ASSERT_EQ(code.size(), 9u);
    EXPECT_EQ(post("/agent/claim", R"({"code":"ZZZZ-ZZZZ"})")->status, 403);
    std::string lower = code;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string token = claim(lower);
    ASSERT_FALSE(token.empty()) << "a code is read without regard to case";
    EXPECT_EQ(claim(code), "") << "a used code is gone";
    EXPECT_EQ(post("/agent/poll", "{}", token)->status, 200);
    EXPECT_EQ(post("/agent/poll", "{}", "wrong")->status, 401);
    service.forgetDevices();
    EXPECT_EQ(post("/agent/poll", "{}", token)->status, 401);
}

TEST_F(DemoService, QueuedFilesGoOutOnePerPollAndShowTheirOutcome) {
    service.addCode("AAAA-BBBB");
    const std::string token = claim("AAAA-BBBB");
    struct Case {
        const char* name;
        std::string path, body;
        int status;
    };
    // The three refused cases return before queueJob and use up no number, so the two accepted
    // ones become job-1 and job-2. The last printer ID is percent-encoded markup, needed for the
    // page check at the end.
    const Case cases[] = {
        {"no printer", "/jobs", "SIZE 58 mm, 40 mm\r\n", 400},
        {"no file", "/jobs?printer=tcp:1", "", 400},
        {"unknown language", "/jobs?printer=tcp:1&format=epl", "N\r\n", 400},
        {"tspl", "/jobs?printer=tcp:1", "SIZE 58 mm, 40 mm\r\n", 201},
        {"zpl by content", "/jobs?printer=%3Cb%3E", "^XA^FDx^FS^XZ", 201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client->Post(c.path, c.body, "application/octet-stream")->status, c.status);
    }
    auto first = base::parseJson(post("/agent/poll", "{}", token)->body);
    EXPECT_EQ((*first)["job"]["id"], "job-1");
    // Base64 of the tspl case's body, with its final CR LF intact.
    EXPECT_EQ((*first)["job"]["data"], "U0laRSA1OCBtbSwgNDAgbW0NCg==");
    EXPECT_EQ((*first)["poll_every"], 0) << "more may wait: poll again at once";
    EXPECT_EQ(
        post("/agent/jobs/job-1/result", R"({"status":"printed","printer_status":"ready"})", token)->status,
        200);
    EXPECT_EQ(post("/agent/jobs/job-9/result", R"({"status":"printed"})", token)->status, 404);
    auto second = base::parseJson(post("/agent/poll", "{}", token)->body);
    EXPECT_EQ((*second)["job"]["format"], "zpl");
    // Both jobs are out by now, so the third poll finds none queued and falls back to the default
    // pause of 2 seconds from Options.
    auto idle = base::parseJson(post("/agent/poll", "{}", token)->body);
    EXPECT_TRUE((*idle)["job"].is_null());
    EXPECT_EQ((*idle)["poll_every"], 2);

    auto list = base::parseJson(client->Get("/jobs")->body);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]["state"], "printed");
    EXPECT_EQ((*list)[0]["printer_status"], "ready");
    // No report was posted for job-2, so being handed out is the last thing known about it.
    EXPECT_EQ((*list)[1]["state"], "sent");
    const std::string page = client->Get("/")->body;
    EXPECT_THAT(page, HasSubstr("<td>&lt;b&gt;</td>")) << "printer IDs are shown as text";
    EXPECT_THAT(page, Not(HasSubstr("<b>")));
}

}  // namespace
}  // namespace demo

namespace demo {
namespace {

// Starts with the switch off, then sets an archive and follows one copy through offer, partial
// download and report to the page.
TEST_F(DemoService, BackupSideOffersServesAndShowsTheCopy) {
    service.addCode("BACK-UP23");
    const std::string token = claim("BACK-UP23");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(base::parseJson(post("/agent/backup", "{}", token)->body)->dump(), R"({"enabled":false})");
    EXPECT_EQ(post("/agent/backup", "{}")->status, 401);

    service.backup.setArchive("b.zip", "PK-archive-bytes");
    service.backup.setOn(true);
    auto features = base::parseJson(post("/agent/poll", "{}", token)->body)->at("features");
    EXPECT_NE(std::find(features.begin(), features.end(), "backup"), features.end());
    auto offer = *base::parseJson(post("/agent/backup", "{}", token)->body);
    EXPECT_EQ(offer["name"], "b.zip");
    // "PK-archive-bytes" has 16 bytes; the range below starts at offset 3, past "PK-", and leaves
    // the last 13.
    EXPECT_EQ(offer["size"], 16);
    EXPECT_EQ(offer["url"], http.url() + "/backup/archive");
    auto part = client->Get("/backup/archive", {{"Range", "bytes=3-"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "archive-bytes");

    post("/agent/backup/taken", R"({"name":"b.zip","ok":true,"error":""})", token);
    ASSERT_EQ(service.backup.taken().size(), 1u);
    EXPECT_THAT(service.page("h"), HasSubstr("<td>b.zip</td><td>взята</td>"));
}

}  // namespace
}  // namespace demo
