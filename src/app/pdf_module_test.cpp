// The built agent installed without its PDF module: a dropped PDF fails with
// the line that says what to do, and server jobs print before and after.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "base/json.h"
#include "base/strings.h"
#include "demo_service.h"
#include "render/pdf_document.h"
#include "render/test_pdf.h"
#include "testkit/agent_env.h"
#include "testkit/background.h"
#include "testkit/child.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"
#include "virtual_printer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testkit::slurp;

// A whole TSPL job in three commands: the label size, a cleared image buffer and one copy. It
// draws nothing, so the label is blank.
const std::string kLabel = "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n";

// Moves one character past the start of a match, so overlapping matches count too: "aa" in "aaa"
// gives 2.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Runs a virtual printer on its own thread, the demo service over HTTP, and a copy of the agent
// inside the sandbox. A test starts the agent itself through running, once pair() has written the
// files the agent reads.
class WithoutPdfModule : public ::testing::Test {
protected:
    void SetUp() override {
        vprinter::Options o;
        // Port 0 lets the system pick a free port; printerID() and pair() ask the opened printer
        // for the real one.
        o.port = 0;
        o.outDir = sandbox.path("printer");
        auto opened = vprinter::VirtualPrinter::open(o);
        ASSERT_TRUE(opened) << opened.error().text();
        printer = std::move(*opened);
        // run() holds this thread until stop(), and its callback runs here too, which is why
        // received is counted under mu.
        serving = std::thread([this] {
            printer->run([this](const vprinter::JobReport&) {
                std::lock_guard lock(mu);
                ++received;
            });
        });
        demo.install(http.server());
        http.start();
        env = testkit::headlessAgentEnv(sandbox, http.url());
        agent = installWithoutPdf();
    }
    void TearDown() override {
        // The agent ends first, while its printer still answers. stop() must come before join(),
        // or the join would wait for a run() that never returns.
        running.reset();
        printer->stop();
        serving.join();
    }

    // The built program and its window module, in a folder of their own.
    std::string installWithoutPdf() {
        const fs::path built = fs::path(testkit::agentPath()).parent_path();
        const fs::path macos = sandbox.path("Tolvane.app/Contents/MacOS");
        fs::create_directories(macos);
        // The PDF module is left out on purpose. The window module is copied where the build has
        // it.
        for (const char* file : {"Tolvane", "libtolvane-window.so"})
            if (fs::exists(built / file)) fs::copy_file(built / file, macos / file);
        // Without this check the test would prove nothing in a build that made no PDF module at
        // all. EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(fs::exists(built / "libtolvane-pdf.so"));
        EXPECT_FALSE(fs::exists(macos / "libtolvane-pdf.so"));
        return (macos / "Tolvane").string();
    }

    std::string printerID() const { return "tcp:127.0.0.1:" + std::to_string(printer->port()); }

    // The pair command has to run first: it leaves the config.json that is then edited to list the
    // virtual printer, while drop.json makes that printer the target of dropped files. A failed
    // ASSERT leaves just this helper, so the test wraps the call in ASSERT_NO_FATAL_FAILURE.
    void pair() {
        demo.addCode("PDF-TEST");
        auto paired = testkit::runChild(agent, {"pair", "PDF-TEST"}, env);
        ASSERT_EQ(paired.status, 0) << paired.err;
        const std::string config = sandbox.dataDir() + "/config.json";
        auto cfg = base::parseJson(slurp(config));
        ASSERT_TRUE(cfg);
        (*cfg)["network"] = base::Json::array({"127.0.0.1:" + std::to_string(printer->port())});
        sandbox.write(config, cfg->dump(2));
        sandbox.write(sandbox.dataDir() + "/drop.json", "{\"printer\": \"" + printerID() + "\"}");
    }

    // Queues a server job and waits until the agent reports it.
    std::string printedJob() {
        const std::string id = demo.queueJob(printerID(), "tspl", kLabel);
        demo.waitUntil(
            [&](const demo::Service& s) {
                // Both final states end the wait, so a failed job is reported at once as "failed"
                // and does not use up the ten seconds. After a timeout the caller gets whatever
                // state the job has then.
                for (const auto& j : s.jobs())
                    if (j.id == id) return j.state == "printed" || j.state == "failed";
                return false;
            },
            10s);
        for (const auto& j : demo.jobs())
            if (j.id == id) return j.state;
        return "";
    }

    std::string log() const { return testkit::agentLog(sandbox); }

    testkit::Sandbox sandbox;
    demo::Service demo;
    testkit::HttpServer http;
    std::unique_ptr<vprinter::VirtualPrinter> printer;
    std::thread serving;
    std::mutex mu;
    int received = 0;
    std::vector<std::string> env;
    std::string agent;
    std::unique_ptr<testkit::Background> running;
};

TEST_F(WithoutPdfModule, ADroppedPdfSaysToReinstallAndServerJobsPrint) {
    ASSERT_NO_FATAL_FAILURE(pair());
    render::testing::PdfPageSpec page;
    sandbox.write(sandbox.path("files/a.pdf"), render::testing::writePDF({page}));

    // A drop batch of its own.
    auto batch = testkit::runChild(agent, {sandbox.path("files/a.pdf")}, env);
    EXPECT_EQ(batch.status, 1);
    EXPECT_TRUE(testkit::has(batch.err, render::kPdfNoModule)) << batch.err;

    running = std::make_unique<testkit::Background>(agent, std::vector<std::string>{}, env,
                                                    sandbox.path("agent.out"));
    EXPECT_EQ(printedJob(), "printed") << log();
    // The same file handed to the running agent.
    std::vector<std::string> openWith = env;
    openWith.push_back("ZENTREL_OPEN_WITH=1");
    auto handed = testkit::runChild(agent, {sandbox.path("files/a.pdf")}, openWith);
    // The child exits with 0 although the file cannot print: here the failure shows in the
    // history, not in the exit status.
    EXPECT_EQ(handed.status, 0) << handed.err;
    EXPECT_TRUE(testkit::waitUntil([&] {
        // The count covers the whole history, so it takes in the earlier batch as well as the
        // handed file. It is polled because the agent may still be working when the child has
        // exited.
        return countOf(slurp(sandbox.dataDir() + "/prints.jsonl"), render::kPdfNoModule) == 2;
    })) << log();
    EXPECT_EQ(printedJob(), "printed") << log();
    EXPECT_TRUE(running->running());
    // The printer notes a job once its connection closes, which may be after
    // the report.
    EXPECT_TRUE(testkit::waitUntil([&] {
        std::lock_guard lock(mu);
        // One job for each printedJob() call; the PDFs add none.
        return received == 2;
    }));
    // The running agent says why once.
    EXPECT_EQ(countOf(slurp(sandbox.path("agent.out")), "модуль PDF не загрузился ("), 1u)
        << slurp(sandbox.path("agent.out"));
}

}  // namespace
