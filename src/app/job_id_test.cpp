// Job IDs that would break the journal line or the result path.
#include "app/agent_fixture.h"

#include <gmock/gmock.h>
#include "app/job.h"
#include "base/encoding.h"
#include "core/journal.h"
#include "testkit/log_capture.h"

using ::testing::HasSubstr;

namespace app {
namespace {

using testing::AgentFixture;

class JobIDs : public AgentFixture {};

// One POST as the test's server received it. path is the decoded req.path, so it is compared with
// the raw ID, blanks and line feeds included.
struct Report {
    std::string path, body;
};

TEST_F(JobIDs, RefusedIDsAreNotPrintedButReportedWhereTheyCanBe) {
    struct Case {
        const char* name;
        std::string id;
        bool reported;
        std::string error;
    };
    const std::string control = "задание не напечатано: в номере управляющий символ или пробел";
    const std::string dots = "задание не напечатано: номер «.» или «..»";
    const Case cases[] = {
        {"empty", "", false, ""},
        {"line feed", "X\n5", true, control},
        {"blank", "12 x", true, control},
        {"tab", "a\tb", true, control},
        {"delete", "a\x7f", true, control},
        {"next line (C1)", "a\u0085b", true, control},
        {"no-break space", "12\u00a0x", true, control},
        {"dot", ".", true, dots},
        {"dot dot", "..", true, dots},
        {"257 bytes", std::string(257, 'a'), true, "задание не напечатано: номер длиннее 256 байт"},
        {"1 MiB", std::string(1 << 20, 'b'), false, ""},
    };
    // Guards reports, which the server fills on its own thread. Take it only after handle returns:
    // held across the call, it would block the handler and so the answer handle waits for.
    std::mutex mu;
    std::vector<Report> reports;
    testkit::HttpServer reportServer;
    // The pattern is not a plain dot, which stops at a line feed in an ECMAScript regex: the
    // decoded path of "X\n5" contains one.
    reportServer.server().Post(R"([\s\S]*)", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu);
        reports.push_back({req.path, req.body});
        res.set_content("{}", "application/json");
    });
    reportServer.start();
    cfg.Server = reportServer.url();
    const std::string label = "SIZE 58 mm, 40 mm\r\nCLS\r\nPRINT 1\r\n";
    const Job valid{"5", printerID(), "tspl", base::base64Encode(label), 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mu);
            reports.clear();
        }
        Job job = valid;
        job.ID = c.id;
        testkit::LogCapture capture;
        handle(cfg, job, [](base::Duration) { return false; });
        const std::string logged = capture.text();
        EXPECT_THAT(logged, HasSubstr("не напечатано"));
        EXPECT_LT(logged.size(), 1000u) << "the ID is cut in the log";
        // Exactly one line break: the one inside "X\n5" must not reach the log raw, or the ID
        // would begin a log line of its own.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        std::lock_guard lock(mu);
        // An ASSERT, as reports[0] below needs an element. 257 bytes is refused but still
        // reported; the empty and the 1 MiB ID expect no request at all.
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (!c.reported) continue;
        EXPECT_EQ(reports[0].path, "/agent/jobs/" + c.id + "/result") << "one path segment";
        auto body = base::parseJson(reports[0].body);
        ASSERT_TRUE(body);
        EXPECT_EQ((*body)["status"], "failed");
        EXPECT_EQ((*body)["error"], c.error);
    }
    EXPECT_FALSE(core::journalHas("5")) << "no refused ID left a journal line";
    handle(cfg, valid, [](base::Duration) { return false; });
    auto printed = awaitPrinted(1);
    ASSERT_EQ(printed.size(), 1u) << "only the valid job printed";
    EXPECT_EQ(printed[0], label);
    EXPECT_TRUE(core::journalHas("5"));
}

// Both cases use job ID 7, which works because a failed job leaves no journal entry; otherwise the
// second would be taken as already printed.
TEST_F(JobIDs, AHugePrinterIDIsCutInTheLogAndTheReport) {
    struct Case {
        const char* name;
        std::string printer;
        std::string errorStart;
    };
    const Case cases[] = {
        {"no scheme", std::string(1 << 20, 'p'), "непонятный принтер \"ppp"},
        {"unknown scheme", std::string(1 << 20, 's') + ":x", "агент не умеет печатать на \"sss"},
    };
    std::mutex mu;
    std::string body;
    testkit::HttpServer reportServer;
    reportServer.server().Post(R"([\s\S]*)", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mu);
        body = req.body;
        res.set_content("{}", "application/json");
    });
    reportServer.start();
    cfg.Server = reportServer.url();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::LogCapture capture;
        handle(cfg, Job{"7", c.printer, "tspl", base::base64Encode("PRINT 1\r\n"), 1},
               [](base::Duration) { return false; });
        const std::string logged = capture.text();
        EXPECT_LT(logged.size(), 2000u) << logged.substr(0, 300);
        std::lock_guard lock(mu);
        EXPECT_LT(body.size(), 2000u);
        auto parsed = base::parseJson(body);
        ASSERT_TRUE(parsed);
        EXPECT_EQ((*parsed)["status"], "failed");
        EXPECT_TRUE((*parsed)["error"].get<std::string>().starts_with(c.errorStart)) << (*parsed)["error"];
    }
}

// The near misses of the refused IDs: three dots pass though one and two do not, letters outside
// ASCII pass, and 256 bytes is the longest accepted length, one short of the refused 257.
TEST(JobIDProblem, AcceptsOrdinaryIDs) {
    for (const char* id : {"5", "job-1", "a.b", "...", "Задание_7", "x~y"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(jobIDProblem(id), "");
    }
    EXPECT_EQ(jobIDProblem(std::string(256, 'z')), "");
}

// A dot is escaped only where dots make up the whole segment; the one in a.b stays as it is.
TEST(ResultPath, KeepsDotSegmentsFromBeingResolved) {
    EXPECT_EQ(resultPath("."), "/agent/jobs/%2E/result");
    EXPECT_EQ(resultPath(".."), "/agent/jobs/%2E%2E/result");
    EXPECT_EQ(resultPath("a.b"), "/agent/jobs/a.b/result");
    EXPECT_EQ(resultPath("12 x"), "/agent/jobs/12%20x/result");
}

// Split at its blank or line feed, "12 x" would mark job 12 and "X\n5" job 5 as printed, and those
// jobs would then never print. Hence the two lookups at the end.
TEST(Journal, RefusesIDsThatWouldMarkOthers) {
    testkit::Sandbox sandbox;
    for (const char* id : {"", "12 x", "X\n5", "a\rb"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(core::journalAdd(id));
    }
    EXPECT_FALSE(core::journalHas("12"));
    EXPECT_FALSE(core::journalHas("5"));
}

}  // namespace
}  // namespace app
