/*
 * Drives the backup loop without real waiting. The host callbacks record each requested wait, say
 * whether the backup is offered, and end the loop, while a local service counts requests. A second
 * test checks that two starts spawn one task.
 */
#include <gtest/gtest.h>

#include <vector>

#include "backup/backup_now.h"
#include "backup/backup_service.h"
#include "backup/report.h"
#include "testkit/sandbox.h"

namespace backup {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(BackupLoop, LooksAfter20sThenAsTheServerSaysAndIdlesWhileNotOffered) {
    testkit::Sandbox sandbox;
    base::FakeClock clock;
    testing::BackupService service;
    service.setArchive(testing::makeZip(8 << 10));
    // The 900 is in seconds and comes back below as the 15-minute waits.
    service.offer(service.offerOf("b.zip", 0, 900));
    core::Config cfg;
    cfg.Server = service.url();
    cfg.setAuth("tok", "dev");
    cfg.setBackupDir(sandbox.path("copies"));

    const std::vector<bool> offered = {false, true, true, false};
    std::vector<base::Duration> waits;
    size_t looks = 0;
    LoopHost host{.spawn = {},
                  .sleep =
                      [&](base::Duration d) {
                          waits.push_back(d);
                          // The fifth wait answers false and ends the loop after four looks, so
                          // the index into offered stops at 3.
                          return waits.size() <= offered.size();
                      },
                  .offered = [&] { return offered[looks++]; }};
    backupLoop(cfg, host);
    waitForReports();
    // First comes the start delay, then one wait per look: 10 minutes when not offered, 15 when
    // offered.
    const std::vector<base::Duration> want = {seconds(20), minutes(10), minutes(15), minutes(15),
                                              minutes(10)};
    EXPECT_EQ(waits, want);
    // Only the two offered looks ask the server, and the second finds the archive already taken.
    EXPECT_EQ(service.offersAsked(), 2);
    EXPECT_EQ(service.downloads(), 1);
}

TEST(BackupLoop, StartsOncePerProcess) {
    core::Config cfg;
    int spawned = 0;
    auto host = [&spawned] {
        // This spawn counts and drops the function, so the loop body does not run and the other
        // callbacks can stay empty.
        return LoopHost{
            .spawn = [&spawned](std::function<void()>) { ++spawned; }, .sleep = {}, .offered = {}};
    };
    startBackupLoop(cfg, host());
    startBackupLoop(cfg, host());
    EXPECT_EQ(spawned, 1);
}

}  // namespace
}  // namespace backup
