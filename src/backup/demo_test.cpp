// The seller's way with the local demo service: pair, choose the folder, take a copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/backup_service.h"
#include "demo_service.h"
#include "testkit/child.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace backup {
namespace {

// Takes one agent through three separate runs that share only what each leaves on disk: pairing
// gives the login, the second run saves the folder, and the third needs both.
TEST(BackupWithDemoService, PairedAgentKeepsTheArchiveAndTheServiceSeesItTaken) {
    testkit::Sandbox sandbox;
    demo::Service service;
    testkit::HttpServer http;
    // The handlers are installed before the server starts. http is declared after service, so it
    // is destroyed first and cannot outlive what its handlers use.
    service.install(http.server());
    http.start();
    const std::string archive = testing::makeZip(128 << 10);
    service.backup.setArchive("vaultmere-2025-03-07.zip", archive);
    service.backup.setOn(true);
    service.addCode("DEMO-CODE");
    const std::vector<std::string> env = {"ZENTREL_SERVER=" + http.url()};
    auto agent = [&env](std::vector<std::string> args) {
        return testkit::runChild(testkit::agentPath(), args, env);
    };

    auto paired = agent({"pair", "DEMO-CODE"});
    // The later runs need the login, so the test stops here if pairing fails.
    ASSERT_EQ(paired.status, 0) << paired.err;
    const std::string dir = sandbox.path("Копии");
    auto chosen = agent({"backup-dir", dir});
    EXPECT_EQ(chosen.out, "Резервные копии кладутся в " + dir + "\n");
    auto taken = agent({"backup"});
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_EQ(taken.out, "Последняя копия: vaultmere-2025-03-07.zip в папке " + dir + "\n");
    EXPECT_EQ(testkit::slurp(dir + "/vaultmere-2025-03-07.zip"), archive);
    // The page can be checked at once, without polling, because the command waits for its report
    // before it exits.
    EXPECT_THAT(service.page("h"), HasSubstr("<td>vaultmere-2025-03-07.zip</td><td>взята</td>"));
}

}  // namespace
}  // namespace backup
