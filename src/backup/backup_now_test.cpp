/*
 * Runs single looks of backupNow against a local service that offers an archive, serves it and
 * collects the reports. After a look the tests compare what it left in four places: the answered
 * wait and error, the files in the folder, the saved state, and the reports and downloads the
 * service counted. Looks within one test share the state on disk, which is how resuming, counting
 * failures and recognising an archive already taken are tried.
 */
#include "backup/backup_now.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "backup/backup_service.h"
#include "backup/report.h"
#include "backup/state.h"
#include "backup/take.h"
#include "base/files.h"
#include "base/format.h"
#include "base/time.h"
#include "testkit/child.h"
#include "testkit/ports.h"
#include "testkit/sandbox.h"

namespace backup {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using testing::BackupService;

// Sets up a paired configuration whose folder does not exist yet; making it is part of what a look
// does when it takes an archive.
class BackupNow : public ::testing::Test {
protected:
    void SetUp() override {
        service.setArchive(testing::makeZip(96 << 10));
        cfg.Server = service.url();
        // This token is the one expected back as "Bearer tok-1" with the offer and the report.
        cfg.setAuth("tok-1", "dev-1");
        cfg.setBackupDir(folder);
    }
    Look look() {
        Look l = backupNow(cfg);
        // Reports are sent apart from the look itself, so counting them without this wait would
        // depend on timing.
        waitForReports();
        return l;
    }
    std::string target(const std::string& name) const { return folder + "/" + name; }

    // The order of these members matters: folder is initialised from sandbox, so it has to stay
    // below it.
    testkit::Sandbox sandbox;
    base::FakeClock clock;
    BackupService service;
    core::Config cfg;
    const std::string folder = sandbox.path("copies");
};

// Offers fall into three groups. A good one is fetched and reported; one that is not ready,
// switched off or nameless ends quietly; one with a bad name, address or size answers an error.
// The last two groups make no folder, download nothing and send no report, since such an offer
// does not count as a failed copy.
TEST_F(BackupNow, AnswersDecideWaitFolderAndReports) {
    // The sentence always quotes the offered name, even when the address or the size was at fault;
    // so those cases end with "b.zip".
    const std::string refused = "сервер прислал архив без имени, адреса или размера: ";
    struct Case {
        const char* label;
        base::Json patch;  // members set over the usual offer
        base::Duration wait;
        std::string error;  // "" for none
        bool kept;
    };
    const Case cases[] = {
        {"ready absent", {}, hours(1), "", true},
        {"ready null", {{"ready", nullptr}}, hours(1), "", true},
        {"ready true, check every 600", {{"ready", true}, {"check_every", 600}}, minutes(10), "", true},
        {"check every 120", {{"check_every", 120}}, hours(1), "", true},
        {"ready false", {{"ready", false}}, hours(1), "", false},
        {"switched off", {{"enabled", false}}, hours(1), "", false},
        {"no name", {{"name", ""}}, hours(1), "", false},
        {"parent", {{"name", "../x.zip"}}, hours(1), refused + "\"../x.zip\"", false},
        {"hidden", {{"name", ".hidden"}}, hours(1), refused + "\".hidden\"", false},
        {"folder part", {{"name", "a/b.zip"}}, hours(1), refused + "\"a/b.zip\"", false},
        {"partial", {{"name", "x.part"}}, hours(1), refused + "\"x.part\"", false},
        {"colon", {{"name", "a:b.zip"}}, hours(1), refused + "\"a:b.zip\"", false},
        {"local file", {{"url", "file:///etc/passwd"}}, hours(1), refused + "\"b.zip\"", false},
        {"no url", {{"url", ""}}, hours(1), refused + "\"b.zip\"", false},
        {"no size", {{"size", 0}}, hours(1), refused + "\"b.zip\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new sandbox, service and folder per case: the state has to start empty, or the name
        // kept by an earlier case would still be there when a later one expects "".
        testkit::Sandbox fresh;
        BackupService server;
        server.setArchive(service.archive());
        base::Json offer = server.offerOf("b.zip");
        if (c.patch.is_object())
            for (const auto& [key, value] : c.patch.items()) offer[key] = value;
        server.offer(offer);
        cfg.Server = server.url();
        const std::string dir = fresh.path("copies");
        cfg.setBackupDir(dir);

        Look l = look();
        EXPECT_EQ(l.wait, c.wait);
        EXPECT_EQ(l.error.text(), c.error);
        // The folder appears only when an archive is taken, so its absence shows that a refused
        // offer touched nothing on the disk.
        EXPECT_EQ(base::pathExists(dir), c.kept);
        EXPECT_EQ(server.downloads(), c.kept ? 1 : 0);
        backupState s = loadBackupState();
        // The switch is saved before the offer is checked, so it has to match for the refused
        // offers as well.
        EXPECT_EQ(s.Enabled, offer["enabled"].get<bool>());
        EXPECT_EQ(s.Name, c.kept ? "b.zip" : "");
        auto taken = server.taken();
        ASSERT_EQ(taken.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_TRUE(taken[0].ok);
            EXPECT_EQ(taken[0].error, "");
            EXPECT_EQ(s.Files, std::vector<std::string>{dir + "/b.zip"});
            EXPECT_EQ(testkit::slurp(dir + "/b.zip"), service.archive());
        }
    }
}

// Follows one archive all the way: the bytes equal those served, an outside program can read them,
// and no partial is left behind in the folder or in the state.
TEST_F(BackupNow, KeptCopyIsTheServedArchive) {
    service.offer(service.offerOf("backup-2025-03-07.zip"));
    Look l = look();
    ASSERT_TRUE(l.error.ok()) << l.error.text();
    const std::string kept = target("backup-2025-03-07.zip");
    EXPECT_EQ(testing::sha256Hex(testkit::slurp(kept)), testing::sha256Hex(service.archive()));
    EXPECT_EQ(testing::zipEntries(kept).size(), 4u);
    // With -t unzip checks each entry against its stored checksum and writes nothing; 0 means no
    // error was found.
    EXPECT_EQ(testkit::runChild("/usr/bin/unzip", {"-tq", kept}).status, 0);
    // Only the owner may read the copy, while the folder keeps the usual directory mode.
    EXPECT_EQ(testkit::modeOf(kept), 0600);
    EXPECT_EQ(testkit::modeOf(folder), 0755);
    EXPECT_FALSE(base::pathExists(kept + ".part"));
    // The token goes along with the offer and the report but not with the download, whose address
    // comes from the server's answer.
    EXPECT_FALSE(service.getHadAuthorization());
    EXPECT_EQ(service.offerAuthorization(), "Bearer tok-1");
    ASSERT_EQ(service.taken().size(), 1u);
    EXPECT_EQ(service.taken()[0].authorization, "Bearer tok-1");
    EXPECT_EQ(service.taken()[0].name, "backup-2025-03-07.zip");
    backupState s = loadBackupState();
    EXPECT_EQ(s.Part, "");
    // The clock is fake and stands still during a look, so the times are equal to the second.
    EXPECT_EQ(s.When, base::unixSeconds(clock.now()));
}

// The second look finds the saved name and a file of the offered size in the folder, and so
// returns without a download or a report.
TEST_F(BackupNow, SameArchiveAlreadyThereIsNotTakenAgain) {
    service.offer(service.offerOf("b.zip"));
    ASSERT_TRUE(look().error.ok());
    Look again = look();
    EXPECT_TRUE(again.error.ok());
    EXPECT_EQ(service.downloads(), 1);
    EXPECT_EQ(service.taken().size(), 1u);
    // A new folder has no copy yet: the same name is taken again there.
    cfg.setBackupDir(sandbox.path("elsewhere"));
    ASSERT_TRUE(look().error.ok());
    EXPECT_EQ(service.downloads(), 2);
    EXPECT_EQ(testkit::slurp(sandbox.path("elsewhere/b.zip")), service.archive());
}

TEST_F(BackupNow, UnreachableServerWaitsHalfAnHourAndSavesNothing) {
    cfg.Server = "http://127.0.0.1:" + std::to_string(testkit::closedPort());
    Look l = look();
    EXPECT_EQ(l.wait, minutes(30));
    EXPECT_TRUE(l.error);
    // The look returns before the state is loaded, so no state file is written and no failure is
    // counted.
    EXPECT_FALSE(base::pathExists(backupStatePath()));
}

// The download breaks off half-way each time. The count goes 1, 2, 3, and only the third look
// sends a report, so the service has seen none after two looks and one after three.
TEST_F(BackupNow, SoftFailuresAreReportedFromTheThirdOfOneName) {
    service.cutAt = static_cast<int64_t>(service.archive().size() / 2);
    service.offer(service.offerOf("a.zip"));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        Look l = look();
        EXPECT_EQ(l.wait, minutes(10));
        EXPECT_FALSE(l.error.is(kHardError));
        backupState s = loadBackupState();
        EXPECT_EQ(s.Fails, attempt);
        EXPECT_EQ(s.FailName, "a.zip");
        EXPECT_EQ(s.Error, l.error.text());
        // The state names the partial as the backup's own, which is what allows the next try to go
        // on with it.
        EXPECT_EQ(s.Part, target("a.zip.part"));
        EXPECT_EQ(service.taken().size(), attempt == 3 ? 1u : 0u);
    }
    EXPECT_FALSE(service.taken()[0].ok);
    EXPECT_EQ(service.taken()[0].error, loadBackupState().Error);
    // Each try resumed where the last one stopped.
    EXPECT_EQ(service.ranges()[1], base::format("bytes=%d-", service.cutAt.load()));

    // Another name starts the count at 1 again, below the three that a report needs, so the
    // service still has only the report about a.zip.
    service.offer(service.offerOf("b.zip"));
    Look other = look();
    EXPECT_EQ(loadBackupState().Fails, 1);
    EXPECT_EQ(loadBackupState().FailName, "b.zip");
    EXPECT_EQ(service.taken().size(), 1u);
    // The partial of the old name is ours and goes.
    EXPECT_FALSE(base::pathExists(target("a.zip.part")));
    (void)other;
}

TEST_F(BackupNow, DigestMismatchIsHardDeletesThePartialAndIsReportedAtOnce) {
    // 900 s is the check interval, which a hard failure waits out: 15 minutes, so it can be told
    // from the 10 minutes of a soft one.
    base::Json offer = service.offerOf("b.zip", 0, 900);
    // Well formed, 64 hex digits, but not the digest of the archive served.
    offer["sha256"] = std::string(64, 'a');
    service.offer(offer);
    Look l = look();
    EXPECT_TRUE(l.error.is(kHardError));
    EXPECT_EQ(l.error.text(), "архив b.zip пришёл испорченным (sha256 не сходится), удалён");
    EXPECT_EQ(l.wait, minutes(15));
    // The partial has to go: resuming it would only complete the same bad bytes again.
    EXPECT_FALSE(base::pathExists(target("b.zip.part")));
    EXPECT_FALSE(base::pathExists(target("b.zip")));
    // Reported after a single failure, where a soft one would wait for the third.
    ASSERT_EQ(service.taken().size(), 1u);
    EXPECT_FALSE(service.taken()[0].ok);
    EXPECT_EQ(loadBackupState().Fails, 1);
}

TEST_F(BackupNow, FolderThatCannotBeMadeIsHardAndKeepsItsCause) {
    // A plain file stands where the parent folder should be, so creating the folder fails whatever
    // rights the test runs with.
    sandbox.write(sandbox.path("a-file"), "not a folder");
    cfg.setBackupDir(sandbox.path("a-file/copies"));
    service.offer(service.offerOf("b.zip", 0, 900));
    Look l = look();
    EXPECT_TRUE(l.error.is(kHardError));
    // Only the beginning is compared, as the system's own words for the cause follow it.
    EXPECT_TRUE(l.error.text().starts_with("папка " + sandbox.path("a-file/copies") + " не создаётся: "))
        << l.error.text();
    EXPECT_FALSE(l.error.cause().ok());
    EXPECT_EQ(l.wait, minutes(15));
    EXPECT_EQ(service.downloads(), 0);
    ASSERT_EQ(service.taken().size(), 1u);
    EXPECT_EQ(service.taken()[0].error, l.error.text());
}

TEST_F(BackupNow, DigestIsComparedIgnoringCase) {
    base::Json offer = service.offerOf("b.zip");
    std::string upper = offer["sha256"].get<std::string>();
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    offer["sha256"] = upper;
    service.offer(offer);
    EXPECT_TRUE(look().error.ok());
}

// A lack of space is found before the first byte is fetched. It is a soft failure, since space may
// be freed by the next look in 10 minutes.
TEST_F(BackupNow, ArchiveLargerThanTheFreeSpaceIsNotFetched) {
    const std::string old = target("old.zip");
    sandbox.write(old, "older archive");
    // The state says that both files are the backup's own: a finished older copy and the started
    // partial of the archive now offered.
    backupState before;
    before.Files = {old};
    before.Part = target("big.zip.part");
    save(before);
    sandbox.write(target("big.zip.part"), "started");
    base::Json offer = service.offerOf("big.zip");
    // 2 to the power of 60 bytes, an exbibyte, which is more than the disk of a test machine has
    // free.
    const int64_t huge = int64_t(1) << 60;
    offer["size"] = huge;
    service.offer(offer);
    Look l = look();
    EXPECT_EQ(l.error.text(),
              base::format("в папке %s не хватает места для архива big.zip (%d байт)", folder, huge));
    EXPECT_FALSE(l.error.is(kHardError));
    EXPECT_EQ(l.wait, minutes(10));
    EXPECT_EQ(service.downloads(), 0);
    // The started partial is removed and forgotten, while the older copy stays: with no new
    // archive in hand it is still the latest one.
    EXPECT_FALSE(base::pathExists(target("big.zip.part")));
    EXPECT_EQ(testkit::slurp(old), "older archive");
    EXPECT_EQ(loadBackupState().Files, before.Files);
    EXPECT_EQ(loadBackupState().Part, "");
}

// The folder may be a link (the seller's choice) and may hold the seller's
// own files: the server's bytes never go through a link in a partial's or
// an archive's place, and its names never take the place of a file the
// backup did not write itself.
TEST_F(BackupNow, FilesTheBackupDidNotWriteAreNeverWrittenOrReplaced) {
    const std::string theirs = "the seller's own bytes\n";
    const std::string outside = sandbox.path("outside.txt");
    // The folder is already filled in; the %s stays for base::format to put each case's file name
    // in.
    const std::string foreign = "в папке " + folder + " уже есть файл %s не из копий, заменять его не стану";
    const std::string linkedPart = "open " + target("b.zip.part") + ": not a regular file";
    // An ASSERT inside a lambda leaves only the lambda, so after a failed symlink the case runs on
    // and its later checks fail too.
    auto link = [](const std::string& to, const std::string& at) {
        ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0) << at;
    };
    struct Case {
        const char* label;
        std::string name;
        // When false, the offered sha256 is wrong. A look that wrote through the link would then
        // end with the digest's error and not with the one expected.
        bool goodDigest;
        std::function<void()> prepare;
        std::string error;  // "" when the copy is taken
        bool hard;
        const char* untouched = "";  // a file of the seller's in the folder
    };
    const Case cases[] = {
        {"partial named by the state is a link", "b.zip", false,
         [&] {
             // Here the state does claim the partial, so the name passes as the backup's own; it
             // is opening the file that refuses the link. That error is soft, unlike those about a
             // foreign file.
             link(outside, target("b.zip.part"));
             backupState s;
             s.Part = target("b.zip.part");
             save(s);
         },
         linkedPart, false},
        {"partial not named by the state is a link", "b.zip", true,
         [&] { link(outside, target("b.zip.part")); }, base::format(foreign, "b.zip.part"), true},
        {"partial not named by the state is a file", "b.zip", true,
         [&] { sandbox.write(target("b.zip.part"), theirs); }, base::format(foreign, "b.zip.part"), true,
         "b.zip.part"},
        {"archive name is a file of the seller's", "hosts", true,
         [&] { sandbox.write(target("hosts"), theirs); }, base::format(foreign, "hosts"), true, "hosts"},
        {"archive name is a link", "b.zip", true, [&] { link(outside, target("b.zip")); },
         base::format(foreign, "b.zip"), true},
        {"archive name is a kept copy of a file now replaced by the seller's", "b.zip", true,
         [&] {
             // Being listed in Files is not enough: what stands there now is a link, so it counts
             // as foreign and is left in place.
             link(outside, target("b.zip"));
             backupState s;
             s.Files = {target("b.zip")};
             save(s);
         },
         base::format(foreign, "b.zip"), true},
        {"archive name is a copy the backup kept", "b.zip", true,
         [&] {
             // Listed in Files and still a regular file, so the new archive may replace it. The
             // state holds no last name, so the look does not take this file for the archive on
             // offer.
             sandbox.write(target("b.zip"), "an older, shorter copy");
             backupState s;
             s.Files = {target("b.zip")};
             save(s);
         },
         "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testkit::Sandbox fresh;
        BackupService server;
        server.setArchive(service.archive());
        base::Json offer = server.offerOf(c.name, 0, 900);
        if (!c.goodDigest) offer["sha256"] = std::string(64, 'a');
        server.offer(offer);
        cfg.Server = server.url();
        // The configured folder is a link to the one that holds the files.
        ASSERT_FALSE(base::mkdirAll(sandbox.path("real")));
        // The folder itself may be a link, and these looks go through it; only links in the place
        // of a partial or an archive are refused.
        link(sandbox.path("real"), folder);
        // Each link of the cases points to this file, so a write through one would show as changed
        // bytes here.
        sandbox.write(outside, theirs);
        c.prepare();

        // A second look finds the same: nothing was adopted as the backup's own.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            Look l = look();
            EXPECT_EQ(l.error.text(), c.error);
            EXPECT_EQ(l.error.is(kHardError), c.hard);
            EXPECT_TRUE(testkit::slurp(outside) == theirs);
            if (*c.untouched) {
                EXPECT_TRUE(testkit::slurp(target(c.untouched)) == theirs);
            }
            // A hard failure is reported in both rounds, giving 1 and then 2. A copy taken gives 1
            // in both, as the second look finds it already there. The soft case gives 0, since two
            // failures are below the three needed.
            EXPECT_EQ(server.taken().size(), c.hard ? static_cast<size_t>(round) : c.error.empty() ? 1u : 0u);
        }
        if (c.error.empty()) {
            EXPECT_TRUE(testkit::slurp(target(c.name)) == service.archive());
            // The replaced copy is listed once, not a second time under the same path.
            EXPECT_EQ(loadBackupState().Files, std::vector<std::string>{target(c.name)});
        }
        std::filesystem::remove_all(sandbox.path("real"));
        // Removes the link itself and not what it points to, which is why the real folder was
        // deleted before. Both and the state file must be gone, or the next case could not make
        // its link and would start from this one's state.
        std::filesystem::remove(folder);
        std::filesystem::remove(backupStatePath());
    }
}

}  // namespace
}  // namespace backup
