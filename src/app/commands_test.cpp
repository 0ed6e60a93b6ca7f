// The commands run in this process: each answers its exit status and logs
// why it failed, where the program would end with that status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/pair_command.h"
#include "app/test_command.h"
#include "backup/commands.h"
#include "base/json.h"
#include "core/config.h"
#include "testkit/http_server.h"
#include "testkit/log_capture.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace app {
namespace {

TEST(Commands, AnswerTheirStatusAndLogWhy) {
    using Command = int (*)(core::Config&, const core::Args&);
    struct Case {
        const char* name;
        Command command;
        core::Args rest;
        int status;
        std::string logged;  // empty: nothing logged
    };
    testkit::Sandbox sandbox;
    // A plain file where the "file/x" case needs a parent folder, so creating that folder fails
    // and the mkdir error is logged.
    sandbox.write(sandbox.path("file"), "a file");
    const Case cases[] = {
        {"pair without a code", pairCommand, {}, 1, "Tolvane pair КОД\n"},
        {"pair with a refused code",
         pairCommand,
         {"ZZZZ-ZZZZ"},
         1,
         "привязка не удалась: код не найден или устарел\n"},
        {"test without a printer",
         testUsage,
         {},
         1,
         "Tolvane test ID-принтера [ШxВ] (ID — из Tolvane list, размер в мм)\n"},
        {"backup-dir relative",
         backup::backupDirCommand,
         {"копии"},
         1,
         "папка не подходит: нужен полный путь к папке\n"},
        {"backup-dir under a file",
         backup::backupDirCommand,
         {sandbox.path("file/x")},
         1,
         "папка не подходит: mkdir"},
        {"backup-dir taken", backup::backupDirCommand, {sandbox.path("copies")}, 0, ""},
    };
    testkit::HttpServer http;
    // Refuses every code. The error text in this body is what the refused pair case expects in its
    // log line, so the server's own wording has to reach the user.
    http.server().Post("/agent/claim", [](const httplib::Request&, httplib::Response& res) {
        res.status = 403;
        res.set_content(R"({"error":"код не найден или устарел"})", "application/json");
    });
    http.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new configuration and its own log capture, so neither settings nor
        // messages from one command can satisfy the checks of the next.
        core::Config cfg;
        cfg.Server = http.url();
        testkit::LogCapture log;
        EXPECT_EQ(c.command(cfg, c.rest), c.status);
        // The space put before the expected text means the message has to begin right after a
        // blank, not in the middle of a word. A substring is enough, so the mkdir case can leave
        // out the rest of the system's error.
        if (c.logged.empty())
            EXPECT_THAT(log.text(), IsEmpty());
        else
            EXPECT_THAT(log.text(), HasSubstr(" " + c.logged));
        // Holds for the successful case too: choosing a backup folder must not make the agent
        // count as paired.
        EXPECT_FALSE(cfg.paired());
    }
    // The configurations used in the loop are gone by now, so this load shows that the accepted
    // folder was really saved, and that the rejected ones did not replace it.
    EXPECT_EQ(core::loadConfig().backupDir(), sandbox.path("copies"));
}

}  // namespace
}  // namespace app
