/*
 * Drives checkUpdate, downloadUpdate and the update command against a local release server in a
 * sandbox. Most tests build an archive, offer it with a signed manifest, run a check, and compare
 * the returned error, the printed text, the files on disk and the server's counts of checks,
 * downloads and reports. The running version is 0.8.0 and the usual offer is 0.9.0. Tests that
 * depend on waiting use a fake clock.
 */
#include "update/check_update.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "base/clock.h"
#include "base/format.h"
#include "update/failed.h"
#include "update/paths.h"
#include "update/pending.h"
#include "update/release_fixture.h"
#include "update/update_command.h"

using ::testing::HasSubstr;

namespace update {
namespace {

using testing::ReleaseServer;
using testing::Report;

// Members are destroyed in reverse order, so the sandbox outlasts the server and the
// configuration.
struct Agent {
    testkit::Sandbox box;
    ReleaseServer server;
    core::Config cfg;
    Agent() { cfg.Server = server.url(); }
};

// Without err the check must succeed; with it, the caller inspects the error.
std::string manualCheck(Agent& a, base::Error* err = nullptr) {
    ::testing::internal::CaptureStdout();
    base::Error e = checkUpdate(a.cfg, true);
    std::string out = ::testing::internal::GetCapturedStdout();
    if (err)
        *err = e;
    else
        EXPECT_FALSE(e) << e.text();
    return out;
}

TEST(CheckUpdate, NoOfferNamesTheRunningVersion) {
    Agent a;
    EXPECT_EQ(manualCheck(a), "Обновлений нет, стоит последняя версия 0.8.0\n");
    ASSERT_EQ(a.server.checkCount(), 1u);
    // Compared as raw text, so the order of the keys counts too.
    EXPECT_EQ(a.server.checks[0],
              base::format(R"({"version":"0.8.0","platform":"%s"})", core::kUpdatePlatform));
}

// The x86-64 build's releases say "linux", the arm64 build's "linux-arm64":
// each build refuses the other's signed release before downloading it.
TEST(CheckUpdate, RefusesTheOtherArchitecturesReleaseBeforeItsDownload) {
    for (std::string other : {"linux", "linux-arm64"}) {
        // A build accepts its own platform, so only the other one can be refused.
        if (other == core::kUpdatePlatform) continue;
        SCOPED_TRACE(other);
        Agent a;
        std::string archive = testing::archiveOf(a.box, testing::goodBundle);
        a.server.offerRelease(archive, testing::signedFor(archive, "0.9.0", other));
        base::Error err;
        manualCheck(a, &err);
        EXPECT_EQ(err.text(), "обновление собрано для другой системы");
        EXPECT_EQ(a.server.downloads, 0);
        EXPECT_FALSE(readPending());
        // Taken while the agent's configuration and the server still exist.
        EXPECT_EQ(a.server.reports(1), (std::vector<Report>{{"0.8.0", "0.9.0", "failed", err.text()}}));
    }
}

TEST(CheckUpdate, ManualRunDownloadsAndVerifies) {
    Agent a;
    std::string archive = testing::archiveOf(a.box, testing::goodBundle);
    a.server.offerRelease(archive, testing::signedFor(archive));
    EXPECT_EQ(
        manualCheck(a),
        "Есть версия 0.9.0, файл скачан и проверен: подпись и sha256 сходятся. Поставится сама в фоне.\n");
    EXPECT_EQ(testkit::slurp(downloadPath("0.9.0")), archive);
    EXPECT_EQ(testkit::modeOf(downloadPath("0.9.0")), 0600);
    EXPECT_EQ(testkit::modeOf(updateDir()), 0700);

    // Complete already: verified again without fetching.
    manualCheck(a);
    // Two runs, one download: the second finds the file complete and checks its digest again.
    EXPECT_EQ(a.server.downloads, 1);
}

TEST(CheckUpdate, TruncatedDownloadIsKeptAndResumed) {
    Agent a;
    std::string archive = testing::archiveOf(a.box, testing::goodBundle);
    release::Manifest m = testing::signedFor(archive);
    // The server offers 100 bytes while the manifest states the full size, so the fetch fails on
    // length and the digest is never compared.
    a.server.offerRelease(archive.substr(0, 100), m);
    base::Error err;
    manualCheck(a, &err);
    EXPECT_EQ(err.text(),
              base::format("обновление 0.9.0 не скачалось: пришло 100 из %d байт", archive.size()));
    EXPECT_EQ(testkit::slurp(downloadPath("0.9.0")), archive.substr(0, 100));

    a.server.offerRelease(archive, m);  // cpp-httplib serves the rest of the range
    EXPECT_THAT(manualCheck(a), HasSubstr("Есть версия 0.9.0"));
    EXPECT_EQ(testkit::slurp(downloadPath("0.9.0")), archive);
    // A broken download is not reported as a failed update.
    EXPECT_TRUE(a.server.reports(0).empty());
}

TEST(CheckUpdate, LoopSkipsAVersionThatFailedWithinADay) {
    base::FakeClock clock;
    Agent a;
    std::string archive = testing::archiveOf(a.box, testing::goodBundle);
    a.server.offerRelease(archive, testing::signedFor(archive));
    markFailed("0.9.0");
    clock.advance(std::chrono::hours(23));

    // 23 hours after the failure the loop still skips the version, and that is no error.
    EXPECT_FALSE(checkUpdate(a.cfg, false));
    EXPECT_EQ(a.server.downloads, 0);
    EXPECT_THAT(manualCheck(a), HasSubstr("Есть версия 0.9.0")) << "the command ignores the table";
    EXPECT_EQ(a.server.downloads, 1);

    // A day on, the loop takes it again and hands it to the installer, which
    // cannot replace a test binary that is not in a bundle.
    clock.advance(std::chrono::hours(1));
    base::Error err = checkUpdate(a.cfg, false);
    const std::string why = "программа запущена не из Tolvane.app — обновляется только программа";
    EXPECT_EQ(err.text(), "версия 0.9.0 не встала: " + why);
    EXPECT_EQ(a.server.reports(1), (std::vector<Report>{{"0.8.0", "0.9.0", "failed", why}}));
    EXPECT_TRUE(base::pathExists(downloadPath("0.9.0"))) << "kept for the next try";
}

TEST(CheckUpdate, APendingRecordStopsChecksAndAnUnpairedAgentConfirmsIt) {
    Agent a;
    std::string archive = testing::archiveOf(a.box, testing::goodBundle);
    a.server.offerRelease(archive, testing::signedFor(archive));

    // To is 0.9.9 while 0.8.0 runs, so this record cannot be confirmed, yet it still stops the
    // check before the server is asked.
    Pending other{"0.7.0", "0.9.9", "/x/Tolvane.app", "/x/.Tolvane-update/previous/Tolvane.app", "", "app",
                  0,       0};
    ASSERT_FALSE(writePending(other));
    EXPECT_FALSE(checkUpdate(a.cfg, false));
    EXPECT_EQ(a.server.checkCount(), 0u);

    std::string app = a.box.path("Applications/Tolvane.app");
    // Now To is the running version, so only the pairing decides whether the check may confirm.
    Pending mine{"0.7.0", "0.8.0", app, a.box.path("Applications/.Tolvane-update/previous/Tolvane.app"),
                 "",      "app",   0,   1};
    ASSERT_FALSE(writePending(mine));
    a.cfg.setAuth("token", "device");  // a paired agent confirms from its job loop
    EXPECT_FALSE(checkUpdate(a.cfg, false));
    EXPECT_EQ(a.server.checkCount(), 0u);
    EXPECT_TRUE(readPending());

    a.cfg.setAuth("", "");
    // The request goes out but brings no good answer, so the record stays.
    a.server.failChecks = true;
    EXPECT_FALSE(checkUpdate(a.cfg, false));
    EXPECT_TRUE(readPending()) << "no confirmation without an answer";
    a.server.failChecks = false;
    // A leftover folder that must be gone once the update is confirmed.
    ASSERT_FALSE(base::mkdirAll(a.box.path("Applications/.Tolvane-update/new")));
    EXPECT_FALSE(checkUpdate(a.cfg, false));
    EXPECT_FALSE(readPending());
    // One failed exchange and one good one; the two earlier calls returned before asking.
    EXPECT_EQ(a.server.checkCount(), 2u);
    EXPECT_EQ(a.server.downloads, 0);
    EXPECT_EQ(a.server.reports(1), (std::vector<Report>{{"0.7.0", "0.8.0", "ok", ""}}));
    EXPECT_FALSE(base::pathExists(a.box.path("Applications/.Tolvane-update/new")));
}

// A refused offer is reported; the command returns only once the report
// went out, a 500 answer tried again after its wait.
TEST(UpdateCommand, WaitsForItsReportAndItsRetries) {
    // Must exist before the command starts: the wait before its retry then ends only when the test
    // moves the clock.
    base::FakeClock clock;
    Agent a;
    std::string archive = testing::archiveOf(a.box, testing::goodBundle);
    // A release for darwin is refused by either Linux build, which gives the command something to
    // report.
    a.server.offerRelease(archive, testing::signedFor(archive, "0.9.0", "darwin"));
    a.server.refuseReports = 1;
    auto command = std::async(std::launch::async, [&] { return runUpdateCommand(a.cfg); });
    // Once the sleeper is there, the first attempt has been refused, so the next check sees the
    // command while its report is still unsent.
    ASSERT_TRUE(clock.awaitSleepers(1)) << "the wait after the 500";
    EXPECT_NE(command.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "returned before its report";
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(command.get().text(), "обновление собрано для другой системы");
    EXPECT_EQ(a.server.reportsSoFar(),
              (std::vector<Report>{{"0.8.0", "0.9.0", "failed", "обновление собрано для другой системы"}}));
    // The refused attempt and the one after 5 s.
    EXPECT_EQ(a.server.reportAttempts, 2);
}

// Signed and newer by the version order, yet not numbers joined by dots: the
// version would name the download file.
TEST(CheckUpdate, RefusesAVersionThatIsNotDottedNumbersBeforeNamingAFile) {
    // Path parts, a suffix, a prefix, an empty piece in the middle or at the end, and a trailing
    // newline: each breaks the rule of digits between single dots.
    for (std::string version :
         {"0.9.0/../../x", "0.9.0/x", "0.9.0-rc1", "v0.9.0", "0.9..1", "0.9.", "0.9.0\n"}) {
        SCOPED_TRACE(version);
        Agent a;
        std::string archive = testing::archiveOf(a.box, testing::goodBundle);
        // The manifest is signed with this very version, so release::Check lets it through and the
        // version text check has to refuse it.
        a.server.offerRelease(archive, testing::signedFor(archive, version));
        base::Error err;
        manualCheck(a, &err);
        std::string why = base::format("версия обновления не из чисел через точку: %q", version);
        EXPECT_EQ(err.text(), why);
        EXPECT_EQ(a.server.downloads, 0);
        // Not even the folder exists: the refusal comes before downloadUpdate would make it.
        EXPECT_FALSE(base::pathExists(updateDir()));
        EXPECT_EQ(a.server.reports(1), (std::vector<Report>{{"0.8.0", version, "failed", why}}));
    }
}

TEST(DownloadUpdate, WaitsForTheHolderThenFindsTheFileComplete) {
    Agent a;
    std::string archive = testing::archiveOf(a.box, testing::goodBundle);
    release::Manifest m = testing::signedFor(archive);
    a.server.offerRelease(archive, m);
    ASSERT_FALSE(base::mkdirAll(updateDir()));
    auto held = download::DownloadLock::take(downloadPath("0.9.0"));
    ASSERT_TRUE(held);

    std::optional<base::Result<Download>> got;
    // Whether the thread is already waiting or reaches the lock only after the release, it finds
    // the finished file, so the result does not depend on timing.
    std::thread other([&] { got = downloadUpdate(a.cfg, m); });
    a.box.write(downloadPath("0.9.0"), archive);  // the holder finishes its download
    { download::DownloadLock done = std::move(*held); }
    // got is written by the thread and may be read only after join.
    other.join();
    ASSERT_TRUE(*got) << (*got).error().text();
    EXPECT_EQ(a.server.downloads, 0);
}

}  // namespace
}  // namespace update
