// The commands on the built agent, as a seller runs them beside the desktop agent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "backup/backup_service.h"
#include "backup/state.h"
#include "base/files.h"
#include "base/json.h"
#include "core/config.h"
#include "testkit/background.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace backup {
namespace {

using testkit::runChild;

// Fixture that runs the built agent as a child process against a local service. The test and the
// agent share the configuration and state on disk, so a test prepares them before a run and reads
// them back afterwards.
class BackupCommands : public ::testing::Test {
protected:
    void SetUp() override {
        service.setArchive(testing::makeZip(256 << 10));
        core::Config cfg;
        cfg.Server = service.url();
        cfg.setAuth("tok-1", "dev-1");
        cfg.setBackupDir(folder);
        // The agent is another process and sees just what has been saved, so without this it would
        // know neither the login nor the folder.
        ASSERT_TRUE(cfg.save().ok());
    }
    std::vector<std::string> env() const {
        return {"ZENTREL_SERVER=" + service.url(), "ZENTREL_TEST_TIMESCALE=1000"};
    }
    testkit::ChildResult agent(const std::vector<std::string>& args) {
        return runChild(testkit::agentPath(), args, env());
    }
    std::unique_ptr<testkit::Background> agentBeside(const std::string& log) {
        return std::make_unique<testkit::Background>(testkit::agentPath(), std::vector<std::string>{"backup"},
                                                     env(), sandbox.path(log));
    }
    // An older copy of ours, listed in the state.
    std::string olderCopy() {
        const std::string old = folder + "/old.zip";
        sandbox.write(old, "older archive");
        backupState s;
        s.Files = {old};
        s.Enabled = true;
        save(s);
        return old;
    }

    // Declaration order matters: folder is initialised from sandbox, so sandbox has to be built
    // first. It is also destroyed last, after the service has gone.
    testkit::Sandbox sandbox;
    testing::BackupService service;
    const std::string folder = sandbox.path("copies");
};

// The exit status once it has ended by itself.
int finished(testkit::Background& child) {
    // On a timeout the failure is recorded and stop() still runs, so a hung agent does not hold up
    // the test for longer than the minute.
    EXPECT_TRUE(testkit::waitUntil([&] { return !child.running(); }, std::chrono::seconds(60)));
    return child.stop();
}

// Runs the agent in a mount namespace of its own, after the given mount
// commands; false when this machine does not allow that.
bool mountsWork() { return runChild("/usr/bin/unshare", {"-m", "true"}).status == 0; }

testkit::ChildResult inMounts(const std::string& mounts, const std::vector<std::string>& args,
                              const std::vector<std::string>& env) {
    // sh -c takes the first argument after the script as $0 and the others as $@. With args
    // {"backup"} the shell therefore mounts and then becomes `agent backup`. The && keeps the
    // agent from starting when a mount fails, and exec makes the exit status the agent's own.
    std::vector<std::string> all = {"-m", "sh", "-c", mounts + " && exec \"$0\" \"$@\"",
                                    testkit::agentPath()};
    all.insert(all.end(), args.begin(), args.end());
    return runChild("/usr/bin/unshare", all, env);
}

TEST_F(BackupCommands, BackupDirRefusesOrTakesTheFolder) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const std::string home = sandbox.home();
    const std::string good = sandbox.path("Копии Norvessa");
    // The rows run in order against one configuration. "shows" needs the fixture's folder, so it
    // must come before "good", which replaces it. The two refused rows print nothing to stdout.
    const Case cases[] = {
        {"shows", {"backup-dir"}, 0, "Резервные копии кладутся в " + folder + "\n", ""},
        {"relative", {"backup-dir", "копии"}, 1, "", "папка не подходит: нужен полный путь к папке"},
        {"under a file", {"backup-dir", sandbox.path("file/x")}, 1, "", "папка не подходит: mkdir"},
        {"good", {"backup-dir", good + "/sub/.."}, 0, "Резервные копии кладутся в " + good + "\n", ""},
    };
    // A regular file in the middle of the path makes mkdir fail for "file/x". It has to exist
    // before the loop reaches that row.
    sandbox.write(sandbox.path("file"), "a file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto r = agent(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_THAT(r.err, HasSubstr(c.err));
    }
    // The path was given as good + "/sub/..", and the cleaned form is what gets saved. The probe
    // that tested the folder for writing must be gone again.
    EXPECT_EQ(core::loadConfig().backupDir(), good);
    EXPECT_EQ(testkit::modeOf(good), 0755);
    EXPECT_FALSE(base::pathExists(good + "/.tolvane-probe"));
}

TEST_F(BackupCommands, BackupPrintsWhereTheLastCopyLies) {
    service.offer({{"enabled", false}});
    auto off = agent({"backup"});
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(off.out, "Копия на этот компьютер в «Vaultmere» не включена.\n");

    service.offer(service.offerOf("b.zip"));
    auto on = agent({"backup"});
    EXPECT_EQ(on.status, 0) << on.err;
    EXPECT_EQ(on.out, "Последняя копия: b.zip в папке " + folder + "\n");

    // The colon is one of the characters safeName refuses, so this name cannot become a file. The
    // error quotes it, and the exit status turns to 1.
    service.offer(service.offerOf("a:b.zip"));
    auto bad = agent({"backup"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.err, HasSubstr("копия: сервер прислал архив без имени, адреса или размера: \"a:b.zip\""));
}

TEST_F(BackupCommands, BackupWaitsForItsReportRetriesIncluded) {
    service.offer(service.offerOf("b.zip"));
    // Two refusals and then an accepted report make three entries, the last one ok. The command
    // has to outlive the retries for this, which is what waitForReports in backupCommand is for.
    service.refuseTaken = 2;
    auto r = agent({"backup"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto taken = service.taken();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_TRUE(taken[2].ok);
}

TEST_F(BackupCommands, KilledHalfwayLeavesThePartialAndTheNextRunResumes) {
    const std::string old = olderCopy();
    const int64_t half = static_cast<int64_t>(service.archive().size() / 2);
    // The service stops sending at the middle of the archive, which leaves the agent caught in the
    // download when the kill comes.
    service.stallAt = half;
    service.offer(service.offerOf("b.zip"));
    auto child = agentBeside("killed.log");
    ASSERT_TRUE(testkit::waitUntil([&] { return service.served() >= half; }));
    // Sent is not yet written: the kill comes once the partial holds bytes.
    ASSERT_TRUE(testkit::waitUntil([&] { return !testkit::slurp(folder + "/b.zip.part").empty(); }));
    ::kill(child->pid(), SIGKILL);
    child->stop();
    service.release();

    EXPECT_FALSE(base::pathExists(folder + "/b.zip"));
    EXPECT_EQ(testkit::slurp(old), "older archive");
    // SIGKILL gives the agent no chance to clean up or save, so the state must have named the
    // partial while the download was still running.
    backupState s = loadBackupState();
    EXPECT_EQ(s.Part, folder + "/b.zip.part");
    const std::string partial = testkit::slurp(s.Part);
    ASSERT_FALSE(partial.empty());
    // How much was written before the kill varies, so the test asks for a non-empty prefix of the
    // archive and not for exactly half.
    EXPECT_EQ(partial, service.archive().substr(0, partial.size()));

    // No download reaches offset -1, so the second run is free to go to the end.
    service.stallAt = -1;
    auto next = agent({"backup"});
    EXPECT_EQ(next.status, 0) << next.err;
    // The resumed request starts at the first byte not yet held: a partial of 1000 bytes holds
    // offsets 0 to 999 and asks for "bytes=1000-".
    EXPECT_EQ(service.ranges().back(), "bytes=" + std::to_string(partial.size()) + "-");
    EXPECT_EQ(testkit::slurp(folder + "/b.zip"), service.archive());
    // The new copy is listed after the older one, which stays.
    EXPECT_EQ(loadBackupState().Files, (std::vector<std::string>{old, folder + "/b.zip"}));
}

TEST_F(BackupCommands, TwoAtOnceDownloadOneAfterTheOther) {
    // Holding the download keeps the first agent inside the lock until release(), long enough to
    // see the second one queue. Either agent may win the lock, so the checks use totals.
    service.holdEach = true;
    service.offer(service.offerOf("b.zip"));
    auto first = agentBeside("first.log");
    auto second = agentBeside("second.log");
    ASSERT_TRUE(testkit::waitUntil([&] { return service.downloads() == 1; }));
    // The other one waits at the lock file meanwhile (the kernel lists the waiter).
    EXPECT_TRUE(testkit::waitUntil([] { return testkit::has(testkit::slurp("/proc/locks"), "-> FLOCK"); }));
    // One question so far shows that the lock is taken before the server is asked for its offer.
    EXPECT_EQ(service.offersAsked(), 1);
    service.release();
    EXPECT_EQ(finished(*first), 0);
    EXPECT_EQ(finished(*second), 0);
    EXPECT_EQ(service.maxAtOnce(), 1);
    EXPECT_EQ(testkit::slurp(folder + "/b.zip"), service.archive());
    backupState s = loadBackupState();
    EXPECT_EQ(s.Error, "");
    // Two agents ran, yet the archive is listed once.
    EXPECT_EQ(s.Files, std::vector<std::string>{folder + "/b.zip"});
    for (const auto& t : service.taken()) EXPECT_TRUE(t.ok);
}

TEST_F(BackupCommands, ReadOnlyFolderIsRefusedAndOldCopiesStay) {
    if (!mountsWork()) GTEST_SKIP() << "no mount namespace here (unshare -m refused)";
    const std::string old = olderCopy();
    service.offer(service.offerOf("b.zip"));
    // Binding the folder onto itself read-only affects the agent's namespace alone, so the test
    // can still read the folder. Such a mount refuses writes even from root, which permission bits
    // would not.
    const std::string ro = "mount --bind -o ro '" + folder + "' '" + folder + "'";
    auto r = inMounts(ro, {"backup"}, env());
    EXPECT_EQ(r.status, 1);
    const std::string text =
        "в папку " + folder + " не записать: access " + folder + ": read-only file system";
    EXPECT_THAT(r.err, HasSubstr("копия: " + text));
    // The text on stderr, without the command's prefix, is also what the state keeps. The refusal
    // comes before any download starts.
    EXPECT_EQ(loadBackupState().Error, text);
    EXPECT_EQ(service.downloads(), 0);
    EXPECT_EQ(testkit::slurp(old), "older archive");

    // The folder exists, so setBackupDir gets past mkdirAll and fails at writing the probe; the
    // expected text is from that branch.
    auto dir = inMounts(ro, {"backup-dir", folder}, env());
    EXPECT_EQ(dir.status, 1);
    EXPECT_THAT(dir.err, HasSubstr("папка не подходит: в папку " + folder + " не записать: "));
}

TEST_F(BackupCommands, DiskFullWhileWritingDeletesThePartial) {
    if (!mountsWork()) GTEST_SKIP() << "no mount namespace here (unshare -m refused)";
    const int64_t half = static_cast<int64_t>(service.archive().size() / 2);
    service.stallAt = half;
    service.offer(service.offerOf("b.zip"));
    // The tmpfs needs an existing directory to be mounted on.
    ASSERT_TRUE(base::mkdirAll(folder).ok());
    // The same command line as inMounts builds, but run in the background, because the test has to
    // act while the download is stalled.
    std::vector<std::string> args = {"-m",
                                     "sh",
                                     "-c",
                                     "mount -t tmpfs -o size=1m tmpfs '" + folder + "' && exec \"$0\" \"$@\"",
                                     testkit::agentPath(),
                                     "backup"};
    testkit::Background child("/usr/bin/unshare", args, env(), sandbox.path("full.log"));
    ASSERT_TRUE(testkit::waitUntil([&] { return service.served() >= half; }));
    // The disk fills up under the running download: the seller's own file
    // takes what is left in the agent's view of the folder.
    const std::string filler = "/proc/" + std::to_string(child.pid()) + "/root" + folder + "/filler";
    std::string block(64 << 10, 'x');
    FILE* f = std::fopen(filler.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The flush pushes each block to the kernel, so a full disk shows up here and not at fclose.
    // The 1 MiB tmpfs has room for at most 16 blocks of 64 KiB, less what the partial already
    // takes.
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
    // Only now may the second half arrive, when there is no room left for it.
    service.release();
    EXPECT_EQ(finished(child), 1);
    backupState s = loadBackupState();
    EXPECT_EQ(s.Error, "в папке " + folder + " не хватает места для архива b.zip (" +
                           std::to_string(service.archive().size()) + " байт)");
    // With the partial deleted there is nothing to resume, so the state must not name one. Files
    // is still nullopt, which is distinct from an empty list.
    EXPECT_EQ(s.Part, "");
    EXPECT_EQ(s.Files, std::nullopt);
}

}  // namespace
}  // namespace backup
