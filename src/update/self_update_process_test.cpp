// Self-update between two real agent builds (0.8.0 and 0.9.0, both trusting
// the build tree's test key), run offscreen in a temporary home against a
// loopback server, with every wait shrunk by the clock's test variable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "base/files.h"
#include "core/config.h"
#include "demo_service.h"
#include "make_release.h"
#include "testkit/background.h"
#include "testkit/child.h"
#include "testkit/text.h"
#include "update/handoff.h"
#include "update/pending.h"
#include "update/release_fixture.h"
#include "virtual_printer.h"

using ::testing::HasSubstr;

namespace update {
namespace {

namespace fs = std::filesystem;
using testing::Report;

// Holds one folder per version with its unpacked bundle, next to the 0.9.0 archive and its
// manifest.
const std::string kTestAgents = std::string(TOLVANE_BINARY_DIR) + "/update-test";
const std::string kExe = "Contents/MacOS/Tolvane";

// Resolves symlinks, so that the bundle path can be compared with the program path of a running
// process. If realpath fails, the path is returned as given.
std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? buf : path;
}

// A home folder, a loopback server and the environment for the agents under test. The server's
// handlers run in other threads than the test, so mu guards what they share: the offer, its
// archive, the reports, the refusals left and the offline set. A test installs a bundle, sets an
// offer, starts the agent and judges the result by the reports, the bundles on disk and the
// processes left.
class SelfUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        demo.setPollEvery(1);
        demo.install(http.server());
        http.server().Post("/agent/update", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mu);
            base::OrderedJson answer = base::OrderedJson::object();
            // Without an offer the field is still present but holds a default JSON value, which
            // tells the agent there is nothing to install.
            answer["update"] = offer ? release::toJson(*offer) : base::OrderedJson();
            res.set_content(base::writeJson(answer), "application/json");
        });
        http.server().Post("/agent/update/report",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               auto j = base::parseJson(req.body);
                               std::lock_guard lock(mu);
                               // A refused report is not stored, so the tests count only those the
                               // server accepted.
                               if (refuseReports > 0) {
                                   --refuseReports;
                                   res.status = 500;
                                   return;
                               }
                               reports.push_back({(*j)["from"], (*j)["to"], (*j)["status"], (*j)["error"]});
                               res.set_content("{}", "application/json");
                           });
        http.server().Get("/releases/r.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mu);
            // The file is read at each request, so a test can change the archive while the server
            // runs.
            res.set_content(testkit::slurp(archive), "application/octet-stream");
        });
        // An agent that never comes online.
        http.server().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            // This runs before any route, so an agent in the set gets 500 for its reports too.
            // Tests with an offline 0.9.0 that rolls itself back therefore look for the outcome in
            // the log and on disk.
            std::lock_guard lock(mu);
            if (!offline.contains(req.get_header_value("User-Agent")))
                return httplib::Server::HandlerResponse::Unhandled;
            res.status = 500;
            return httplib::Server::HandlerResponse::Handled;
        });
        // Started before env is built, because env contains the server's URL.
        http.start();

        apps = resolved(box.home()) + "/Applications";
        bundle = apps + "/Tolvane.app";
        ::mkdir(box.path("run").c_str(), 0700);
        env = {"XDG_RUNTIME_DIR=" + box.path("run"),
               "DISPLAY",
               "WAYLAND_DISPLAY",
               "QT_QPA_PLATFORM=offscreen",
               "ZENTREL_TEST_OFFSCREEN=1",
               "ZENTREL_USB_DIRECT=0",
               "ZENTREL_NO_AUTOSTART=1",
               "ZENTREL_NO_LEGACY=1",
               "ZENTREL_TEST_TIMESCALE=100",
               "ZENTREL_SERVER=" + http.url(),
               "TOLVANE_QUIET",
               "TOLVANE_WATCHDOG"};
    }

    void TearDown() override {
        // Agents go first, while the printer and the server they talk to still exist.
        endAgentsInSandbox();
        if (printer) {
            // The stop lets run() return in the serving thread; without the join, destroying a
            // joinable thread would end the test program.
            printer->stop();
            serving.join();
        }
    }

    // 100 turns the five minutes a new version has into 3 s; tests where it
    // must come online give it more, for slow machines.
    void setTimeScale(int divisor) {
        // The old entry is replaced, not doubled. Only agents started afterwards see the new
        // scale: with 10 the five minutes become 30 s.
        std::erase_if(env, [](const std::string& e) { return e.starts_with("ZENTREL_TEST_TIMESCALE="); });
        env.push_back("ZENTREL_TEST_TIMESCALE=" + std::to_string(divisor));
    }

    void install(const std::string& version, const std::string& at) {
        // Only the parent is created, so the copy makes the bundle folder itself.
        fs::create_directories(fs::path(at).parent_path());
        fs::copy(kTestAgents + "/" + version + "/Tolvane.app", at, fs::copy_options::recursive);
    }

    void offerRelease(const std::string& path, const std::string& manifestPath) {
        release::Manifest m;
        ASSERT_FALSE(base::decodeText(testkit::slurp(manifestPath), m));
        // The manifest's own address is replaced by the path this server answers on.
        m.URL = "/releases/r.tar.gz";
        // The archive and the offer change under one lock, so no update check sees the new
        // manifest while the old archive is still being served.
        std::lock_guard lock(mu);
        archive = path;
        offer = m;
    }
    void offerTestRelease() {
        offerRelease(kTestAgents + "/Tolvane-0.9.0.tar.gz", kTestAgents + "/Tolvane-0.9.0.json");
    }
    // A signed "0.9.0" whose program ends at once with status 3.
    void offerDyingRelease() {
        std::string fake = box.path("fake/Tolvane.app");
        fs::create_directories(fake + "/Contents/MacOS");
        // A shell script stands in for the program. It never touches the pending record, so to the
        // watcher it is a version that closed before coming online.
        box.write(fake + "/" + kExe, "#!/bin/sh\nexit 3\n");
        ::chmod((fake + "/" + kExe).c_str(), 0755);
        // Signed with the key the test builds trust, so the release passes verification and fails
        // only once it is started.
        auto key = make_release::SigningKey::read(std::string(TOLVANE_TEST_KEY_DIR) + "/update.key");
        ASSERT_TRUE(key);
        auto m = make_release::makeRelease(*key, {fake, box.path("fake.tar.gz"), "0.9.0",
                                                  std::string(core::kUpdatePlatform), "/releases/r.tar.gz"});
        ASSERT_TRUE(m);
        box.write(box.path("fake.json"), base::writeJson(release::toJson(*m)));
        offerRelease(box.path("fake.tar.gz"), box.path("fake.json"));
    }

    // Runs the real pairing command with a fresh code from the demo service. It needs the bundle
    // installed and must finish before the agent is started.
    void pair(const std::string& exe) {
        auto r = testkit::runChild(exe, {"pair", demo.newCode()}, env);
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // A virtual printer the agent knows from its configuration.
    void addPrinter() {
        vprinter::Options options;
        // Port 0 lets the system pick a free one; printer->port() tells which.
        options.port = 0;
        options.outDir = box.path("printed");
        auto p = vprinter::VirtualPrinter::open(options);
        ASSERT_TRUE(p);
        printer = std::move(*p);
        serving = std::thread([this] { printer->run([](const vprinter::JobReport&) {}); });
        // The saved configuration is loaded, changed and written back, so a pairing made before is
        // kept. This has to happen before the agent starts and reads it.
        core::Config cfg = core::loadConfig();
        cfg.setNetwork(std::vector<std::string>{"127.0.0.1:" + std::to_string(printer->port())});
        ASSERT_FALSE(cfg.save());
    }
    // Proves that the surviving agent works and doesn't merely run: a job has to go from the demo
    // service through the agent to the virtual printer and come back as "printed".
    bool printsAJob() {
        std::string id = demo.queueJob("tcp:127.0.0.1:" + std::to_string(printer->port()), "tspl",
                                       "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n");
        return testkit::waitUntil([&] {
            for (const auto& j : demo.jobs())
                if (j.id == id && j.state == "printed") return true;
            return false;
        });
    }

    // Returns a copy, so that the caller can compare it without holding the lock.
    std::vector<Report> reportsSoFar() {
        std::lock_guard lock(mu);
        return reports;
    }
    bool reported(size_t n) {
        // Waits for at least n accepted reports, up to 60 s of real time, as the agents run a
        // whole download, swap and hand-off meanwhile.
        return testkit::waitUntil([&] { return reportsSoFar().size() >= n; }, std::chrono::seconds(60));
    }
    // Asks the program inside the bundle, so the answer tells what really lies on disk. The output
    // keeps its line end, hence "0.9.0\n" in the checks.
    std::string versionAt(const std::string& app) {
        return testkit::runChild(app + "/" + kExe, {"version"}, env).out;
    }
    // Both versions use the same data folder, so this one log shows both sides of a hand-off.
    std::string log() const { return testkit::slurp(box.dataDir() + "/agent.log"); }
    // Agents running from the sandbox, whoever started them.
    std::vector<pid_t> agentsInSandbox() const { return testkit::processesRunningFrom(apps); }
    void endAgentsInSandbox() {
        // The agents are found by their path and not by parent, because a new version is started
        // detached and is no child of the test.
        for (pid_t pid : agentsInSandbox()) ::kill(pid, SIGKILL);
        testkit::waitUntil([&] { return agentsInSandbox().empty(); }, std::chrono::seconds(5));
    }
    bool lockIsHeld() const {
        int fd = ::open((box.dataDir() + "/app.lock").c_str(), O_RDWR | O_CLOEXEC);
        // flock locks belong to the open file, so this fresh descriptor conflicts with an agent's
        // lock. Failing to get the lock means an agent holds it; a missing file counts as not
        // held.
        bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        // The close also drops the lock if the test itself just got it.
        if (fd >= 0) ::close(fd);
        return held;
    }
    bool failedNames(const std::string& version) const {
        // The quotes belong to the search: they keep "0.9.0" from matching inside a longer version
        // such as "10.9.0".
        return testkit::has(testkit::slurp(box.dataDir() + "/update-failed.json"), "\"" + version + "\"");
    }

    // Runs the installed 0.8.0 until the preloaded library kills it at the
    // named rename of its update.
    void updateKilledAt(const std::string& rename) {
        install("0.8.0", bundle);
        offerTestRelease();
        // A copy is changed, so agents started later from env run without the preloaded library.
        std::vector<std::string> killEnv = env;
        killEnv.push_back("LD_PRELOAD=" + testkit::killAtRenameLibrary());
        killEnv.push_back("TESTKIT_KILL_AT_RENAME=" + rename);
        // AddressSanitizer refuses to start when another library is loaded ahead of its runtime,
        // as the preloaded one is.
        killEnv.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        testkit::Background old(bundle + "/" + kExe, {}, killEnv, box.path("killed.out"));
        ASSERT_TRUE(testkit::waitUntil([&] { return !old.running(); }, std::chrono::seconds(60))) << log();
        // Death by SIGKILL shows up as 128 + 9 = 137, which proves the agent was killed at the
        // rename and did not end by itself.
        EXPECT_EQ(old.stop(), 128 + SIGKILL) << testkit::slurp(box.path("killed.out"));
        EXPECT_TRUE(readPending()) << "written before the swap";
    }

    // Declared first and so destroyed last, after the members that use its folders.
    testkit::Sandbox box;
    demo::Service demo;
    std::mutex mu;
    std::optional<release::Manifest> offer;
    std::string archive;
    std::vector<Report> reports;
    // Each refusal takes one off: with 1, the first attempt fails and the second is stored.
    int refuseReports = 0;  // answered 500 before one is taken
    std::set<std::string> offline;
    std::unique_ptr<vprinter::VirtualPrinter> printer;
    std::thread serving;
    std::string apps, bundle;
    std::vector<std::string> env;
    testkit::HttpServer http;  // last: stops before the members it uses go
};

TEST_F(SelfUpdate, ConfirmedHandOff) {
    // The new version must come online here, so it gets 30 s in place of 3 s.
    setTimeScale(10);
    install("0.8.0", bundle);
    pair(bundle + "/" + kExe);
    offerTestRelease();
    testkit::Background old(bundle + "/" + kExe, {}, env, box.path("old.out"));
    ASSERT_TRUE(reported(1)) << log();
    EXPECT_EQ(reportsSoFar(), (std::vector<Report>{{"0.8.0", "0.9.0", "ok", ""}}));
    // The new version reports as soon as it has removed the record, while the old one may notice
    // only at its next look, so its end has to be waited for.
    ASSERT_TRUE(testkit::waitUntil([&] { return !old.running(); })) << log();
    EXPECT_EQ(old.stop(), 0) << testkit::slurp(box.path("old.out"));
    EXPECT_EQ(versionAt(bundle), "0.9.0\n");
    // The previous bundle survives the cleanup that follows a confirmation.
    EXPECT_EQ(versionAt(apps + "/.Tolvane-update/previous/Tolvane.app"), "0.8.0\n");
    EXPECT_EQ(agentsInSandbox().size(), 1u) << "0.9.0 runs from the bundle";
    EXPECT_TRUE(lockIsHeld());
    // No wait is needed: the record and the download folder are removed before the report is
    // queued, and the report has already arrived.
    EXPECT_FALSE(base::pathExists(box.dataDir() + "/update-pending.json"));
    EXPECT_FALSE(base::pathExists(box.dataDir() + "/update"));
    EXPECT_THAT(log(), HasSubstr("обновление: версия 0.9.0 на связи, прежняя закрывается"));
}

TEST_F(SelfUpdate, ANewVersionThatDiesIsRolledBack) {
    install("0.8.0", bundle);
    pair(bundle + "/" + kExe);
    addPrinter();
    // The helper has assertions of its own, which would otherwise only leave the helper and let
    // the test go on without a release.
    ASSERT_NO_FATAL_FAILURE(offerDyingRelease());

    testkit::Background old(bundle + "/" + kExe, {}, env, box.path("old.out"));
    ASSERT_TRUE(reported(1)) << log();
    // The old version sends this report. The cause carries the script's exit status, read by the
    // watcher through waitpid.
    EXPECT_EQ(reportsSoFar(),
              (std::vector<Report>{{"0.8.0", "0.9.0", "rolled_back",
                                    "новая версия закрылась, не выйдя на связь: exit status 3"}}));
    // The same process that started the update carries on; it was not restarted.
    EXPECT_TRUE(old.running());
    EXPECT_EQ(versionAt(bundle), "0.8.0\n");
    EXPECT_TRUE(failedNames("0.9.0"));
    EXPECT_TRUE(testkit::waitUntil([&] { return lockIsHeld(); }));
    // Work was paused for the update, so a printed job shows that the rollback resumed it.
    EXPECT_TRUE(printsAJob()) << log();
}

TEST_F(SelfUpdate, ANewVersionThatNeverComesOnlineIsKilledAndRolledBack) {
    install("0.8.0", bundle);
    pair(bundle + "/" + kExe);
    addPrinter();
    offerTestRelease();
    {
        std::lock_guard lock(mu);
        // Only 0.9.0 is cut off. The requests of 0.8.0 still pass, so its rollback report can
        // arrive.
        offline.insert("Tolvane/0.9.0 (darwin)");
    }
    testkit::Background old(bundle + "/" + kExe, {}, env, box.path("old.out"));
    ASSERT_TRUE(reported(1)) << log();
    // The text names the unscaled limit of 5 minutes, although the scale of 100 makes it about 3 s
    // here.
    EXPECT_EQ(
        reportsSoFar(),
        (std::vector<Report>{{"0.8.0", "0.9.0", "rolled_back", "новая версия не вышла на связь за 5 мин"}}));
    EXPECT_TRUE(old.running());
    EXPECT_EQ(versionAt(bundle), "0.8.0\n");
    EXPECT_TRUE(failedNames("0.9.0"));
    EXPECT_TRUE(testkit::waitUntil([&] { return agentsInSandbox().size() == 1; })) << "0.9.0 was killed";
    EXPECT_TRUE(printsAJob()) << log();
}

TEST_F(SelfUpdate, AnUnwatchedNewVersionRollsBackOnItsFourthStart) {
    install("0.9.0", bundle);
    // Laid out by hand as after a finished swap: the new version in place and the old one in
    // "previous".
    std::string prev = apps + "/.Tolvane-update/previous/Tolvane.app";
    install("0.8.0", prev);
    pair(bundle + "/" + kExe);
    addPrinter();
    // The last field says three starts have already been counted, so the start below is the
    // fourth. No old version is running to watch it, so 0.9.0 has to judge itself.
    Pending p{
        "0.8.0", "0.9.0", bundle, prev, bundle + "/" + kExe, "app", static_cast<int64_t>(::time(nullptr)), 3};
    ASSERT_FALSE(writePending(p));

    testkit::Background fresh(bundle + "/" + kExe, {}, env, box.path("new.out"));
    ASSERT_TRUE(reported(1)) << log();
    EXPECT_EQ(reportsSoFar(), (std::vector<Report>{{"0.8.0", "0.9.0", "rolled_back",
                                                    "новая версия трижды запускалась и не вышла на связь"}}));
    // 0.9.0 puts the old bundle back and then ends cleanly, leaving the place to 0.8.0.
    ASSERT_TRUE(testkit::waitUntil([&] { return !fresh.running(); })) << log();
    EXPECT_EQ(fresh.stop(), 0);
    EXPECT_EQ(versionAt(bundle), "0.8.0\n");
    EXPECT_TRUE(failedNames("0.9.0"));
    // Both conditions are polled together, since 0.9.0 and 0.8.0 may overlap or leave a short gap
    // while one replaces the other.
    EXPECT_TRUE(testkit::waitUntil([&] { return agentsInSandbox().size() == 1 && lockIsHeld(); }))
        << "0.8.0 runs again";
    EXPECT_TRUE(printsAJob()) << log();
}

// Killed as it moves the old bundle aside: the next start of the old version
// drops the record at once (it would block checks for an hour) and installs anew.
TEST_F(SelfUpdate, AKillBeforeTheSwapIsUndoneByTheNextStart) {
    setTimeScale(10);
    updateKilledAt("Tolvane.app#1");
    // The kill came at the move of the old bundle, so it is still in place, with the unpacked new
    // copy beside it.
    EXPECT_EQ(versionAt(bundle), "0.8.0\n");
    EXPECT_TRUE(base::pathExists(apps + "/.Tolvane-update/new/Tolvane.app"));

    testkit::Background old(bundle + "/" + kExe, {}, env, box.path("old.out"));
    ASSERT_TRUE(reported(1)) << log();
    // One "ok" report shows that the second start ran the whole update, despite the record and the
    // copy left behind.
    EXPECT_EQ(reportsSoFar(), (std::vector<Report>{{"0.8.0", "0.9.0", "ok", ""}}));
    EXPECT_EQ(versionAt(bundle), "0.9.0\n");
}

// Killed right after the bundles were exchanged, before the old one went to
// R/previous: a bundle is always in place, and a new version that never comes
// online, started at the next login, puts the old one back.
TEST_F(SelfUpdate, ANewBundleLeftByAKillIsWatchedAndRolledBack) {
    updateKilledAt("Tolvane.app#2");
    // This time the exchange was done, so the bundle already is the new version although the old
    // one never reached its hand-off.
    EXPECT_EQ(versionAt(bundle), "0.9.0\n");
    {
        std::lock_guard lock(mu);
        offline.insert("Tolvane/0.9.0 (darwin)");
    }
    testkit::Background fresh(bundle + "/" + kExe, {}, env, box.path("new.out"));
    ASSERT_TRUE(testkit::waitUntil([&] { return !fresh.running(); })) << log();
    EXPECT_EQ(fresh.stop(), 0);
    // Looked up in the log, because the server answers 500 to every request of the offline 0.9.0,
    // a report included.
    EXPECT_NE(log().find("обновление: возвращаю 0.8.0: новая версия не вышла на связь за 5 мин"),
              std::string::npos)
        << log();
    EXPECT_EQ(versionAt(bundle), "0.8.0\n");
    // The mark keeps the restored 0.8.0 from installing the same release again for a day.
    EXPECT_TRUE(failedNames("0.9.0"));
    EXPECT_TRUE(testkit::waitUntil([&] { return agentsInSandbox().size() == 1 && lockIsHeld(); }))
        << "0.8.0 runs again";
}

TEST_F(SelfUpdate, AnUnpairedNewVersionConfirmsThroughItsUpdateCheck) {
    setTimeScale(10);
    // Nothing pairs the agent in this test, so the exchange that confirms 0.9.0 must be one an
    // unpaired agent can make, such as the check at /agent/update.
    install("0.8.0", bundle);
    offerTestRelease();
    testkit::Background old(bundle + "/" + kExe, {}, env, box.path("old.out"));
    ASSERT_TRUE(reported(1)) << log();
    EXPECT_EQ(reportsSoFar(), (std::vector<Report>{{"0.8.0", "0.9.0", "ok", ""}}));
    ASSERT_TRUE(testkit::waitUntil([&] { return !old.running(); })) << log();
    EXPECT_EQ(old.stop(), 0) << testkit::slurp(box.path("old.out"));
    EXPECT_EQ(versionAt(bundle), "0.9.0\n");
}

TEST_F(SelfUpdate, UpdateCommandDownloadsAndVerifies) {
    install("0.8.0", bundle);
    offerTestRelease();
    // Runs to its end in the foreground, so the output and the files can be checked without
    // waiting.
    auto r = testkit::runChild(bundle + "/" + kExe, {"update"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "Есть версия 0.9.0, файл скачан и проверен: подпись и sha256 сходятся. Поставится сама в фоне.\n");
    // The path is the one downloadPath builds for version "0.9.0"; only the owner may read or
    // write the file.
    EXPECT_EQ(testkit::modeOf(box.dataDir() + "/update/Tolvane-0.9.0.download"), 0600);
    // The file must equal the served archive byte for byte.
    EXPECT_EQ(testkit::slurp(box.dataDir() + "/update/Tolvane-0.9.0.download"),
              testkit::slurp(kTestAgents + "/Tolvane-0.9.0.tar.gz"));
}

// The refusal's report is taken before the command exits, the first attempt
// answered 500.
TEST_F(SelfUpdate, TheUpdateCommandsReportGoesOutBeforeItExits) {
    install("0.8.0", bundle);
    {
        std::lock_guard lock(mu);
        archive = kTestAgents + "/Tolvane-0.9.0.tar.gz";
        // Signed properly but for another system, so the refusal comes from the platform check and
        // not from the signature.
        offer = testing::signedFor(testkit::slurp(archive), "0.9.0", "darwin");
        refuseReports = 1;
    }
    auto r = testkit::runChild(bundle + "/" + kExe, {"update"}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("обновление: обновление собрано для другой системы"), std::string::npos) << r.err;
    // Read without waiting: once the command has exited, the report must already be here. There is
    // one entry, as the attempt answered 500 was not stored.
    EXPECT_EQ(reportsSoFar(),
              (std::vector<Report>{{"0.8.0", "0.9.0", "failed", "обновление собрано для другой системы"}}));
}

TEST_F(SelfUpdate, TheReleaseBuildRefusesTheTestKey) {
    offerTestRelease();
    // The program comes from the normal build and not from the update-test folder, so it does not
    // know the test key that signed the offer.
    auto r = testkit::runChild(testkit::agentPath(), {"update"}, env);
    EXPECT_EQ(r.status, 1);
    // Until the signer supplies the key the build has none at all.
    bool keyless = testkit::slurp(std::string(TOLVANE_SOURCE_DIR) + "/packaging/update-key.pub").empty();
    std::string why = keyless ? "в эту сборку не вшит ключ обновлений, обновляюсь только вручную"
                              : "подпись обновления не сходится с нашим ключом";
    EXPECT_THAT(r.err, HasSubstr("обновление: " + why));
    // The refusal comes before anything is stored in the download folder.
    EXPECT_FALSE(base::pathExists(box.dataDir() + "/update"));
}

// Plays systemd's part for the unit: starts the agent as ExecStart does, runs
// ExecStopPost's program (when there is one) with systemd's account of the
// run, and starts the agent again whenever Restart=on-failure and
// RestartForceExitStatus= restart it; a clean exit (status 0) stops the loop.
class ServiceManager {
public:
    // The loop thread starts and waits for the agent, while the test thread asks for its state.
    // m_mu guards m_pid, m_stopping and m_ends between the two.
    ServiceManager(std::string exe, std::string stopPost, std::vector<std::string> env, std::string out)
        : m_exe(std::move(exe)),
          m_stopPost(std::move(stopPost)),
          m_env(std::move(env)),
          m_out(std::move(out)),
          m_loop([this] { run(); }) {}
    ~ServiceManager() {
        {
            std::lock_guard lock(m_mu);
            // The flag is set under the lock the loop holds while it starts a child. So either the
            // loop sees it and starts none, or m_pid is already set and gets the signal.
            m_stopping = true;
            if (m_pid > 0) ::kill(m_pid, SIGTERM);
        }
        // An agent that doesn't end within 10 s of SIGTERM is killed, so that the join can't hang
        // on it.
        if (!testkit::waitUntil([&] { return m_done.load(); }, std::chrono::seconds(10))) {
            std::lock_guard lock(m_mu);
            if (m_pid > 0) ::kill(m_pid, SIGKILL);
        }
        m_loop.join();
    }
    // How each run ended (exit status, or 128 + signal), in order.
    std::vector<int> ends() {
        std::lock_guard lock(m_mu);
        return m_ends;
    }
    // -1 before the first start and between two runs, so callers wait for a positive value.
    pid_t mainPid() {
        std::lock_guard lock(m_mu);
        return m_pid;
    }

private:
    void run() {
        for (;;) {
            pid_t pid;
            {
                std::lock_guard lock(m_mu);
                if (m_stopping) break;
                auto started = testkit::spawnChild(m_exe, {"background"}, testkit::environmentWith(m_env),
                                                   {.file = m_out + "." + std::to_string(m_ends.size())});
                if (!started) break;
                pid = m_pid = *started;
            }
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            // Exit status 3 stays 3; death by SIGKILL becomes 128 + 9 = 137.
            const int end = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // Runs before the end is recorded, so a test that sees the run in ends() knows the
            // stop program has finished its work as well.
            afterRun(status);
            std::lock_guard lock(m_mu);
            m_pid = -1;
            m_ends.push_back(end);
            // Any other end goes round again at once. After the destructor's SIGTERM the check of
            // m_stopping at the top leaves the loop.
            if (end == 0) break;
        }
        m_done = true;
    }

    // SuccessExitStatus= and a stop by SIGTERM count as success.
    void afterRun(int status) {
        // Before the first swap there is no previous bundle, so the first run of a service may
        // have nothing to call here.
        if (::access(m_stopPost.c_str(), X_OK) != 0) return;
        std::vector<std::string> env = m_env;
        if (WIFEXITED(status)) {
            const int code = WEXITSTATUS(status);
            // The restart status counts as a success, so a planned hand-over isn't taken for a
            // crash. Exit status 3 gives SERVICE_RESULT=exit-code with EXIT_STATUS=3.
            const bool ok = code == 0 || code == kServiceRestartStatus;
            env.insert(env.end(), {std::string("SERVICE_RESULT=") + (ok ? "success" : "exit-code"),
                                   "EXIT_CODE=exited", "EXIT_STATUS=" + std::to_string(code)});
        } else {
            const bool ok = WTERMSIG(status) == SIGTERM;
            env.insert(env.end(),
                       {std::string("SERVICE_RESULT=") + (ok ? "success" : "signal"), "EXIT_CODE=killed",
                        std::string("EXIT_STATUS=") + sigabbrev_np(WTERMSIG(status))});
        }
        // Blocks until the program has ended, so the agent is not started again while the bundles
        // are being moved.
        testkit::runChild(m_stopPost, {"service", "stopped"}, env);
    }

    std::string m_exe;
    std::string m_stopPost;
    std::vector<std::string> m_env;
    std::string m_out;
    std::mutex m_mu;
    pid_t m_pid = -1;
    bool m_stopping = false;
    std::vector<int> m_ends;
    std::atomic<bool> m_done{false};
    std::thread m_loop;  // last: starts once the rest is in place
};

// The agent as the system service: the data folder from STATE_DIRECTORY, and
// the bundle in a folder the service may write.
class ServiceUpdate : public SelfUpdate {
protected:
    void SetUp() override {
        // The base goes first, since it fills env. The service's entries are added before pair(),
        // so that pairing writes to the same data folder the service will use.
        SelfUpdate::SetUp();
        env.push_back("ZENTREL_SERVICE=1");
        env.push_back("STATE_DIRECTORY=" + box.dataDir());
        install("0.8.0", bundle);
        pair(bundle + "/" + kExe);
    }
    void TearDown() override {
        // The manager must go before the base kills the agents: to it a SIGKILL is a failed run,
        // and it would start the agent again.
        manager.reset();
        SelfUpdate::TearDown();
    }
    void startService() {
        // Both paths stay fixed while the bundles behind them change. A restart therefore runs
        // whatever lies in place, and the stop program exists only once a swap has filled
        // "previous".
        manager = std::make_unique<ServiceManager>(bundle + "/" + kExe,
                                                   apps + "/.Tolvane-update/previous/Tolvane.app/" + kExe,
                                                   env, box.path("service.out"));
    }
    std::string runningExe() { return testkit::programOf(manager->mainPid()); }

    // The service's main process alone, once a run that just ended (or a
    // look the agent takes at a bundle by running it) has gone.
    bool onlyTheServiceRuns() {
        // The main pid is asked for anew at each look, because a restart changes it. A single
        // agent outside the service makes the lists differ.
        return testkit::waitUntil([&] { return agentsInSandbox() == std::vector<pid_t>{manager->mainPid()}; },
                                  std::chrono::seconds(10));
    }

    std::unique_ptr<ServiceManager> manager;
};

TEST_F(ServiceUpdate, TheNewVersionStartedBySystemdConfirms) {
    setTimeScale(10);
    offerTestRelease();
    startService();
    ASSERT_TRUE(reported(1)) << log();
    EXPECT_EQ(reportsSoFar(), (std::vector<Report>{{"0.8.0", "0.9.0", "ok", ""}}));
    // One end only: 0.8.0 left with status 75 after the swap, and 0.9.0, started in its place, is
    // still running.
    EXPECT_EQ(manager->ends(), std::vector<int>{kServiceRestartStatus}) << "0.8.0 left it to systemd";
    EXPECT_EQ(versionAt(bundle), "0.9.0\n");
    // The path alone would fit both versions; together with the version check above it shows that
    // the service runs from the updated bundle.
    EXPECT_EQ(runningExe(), bundle + "/" + kExe);
    EXPECT_TRUE(onlyTheServiceRuns()) << "no agent outside the service";
    EXPECT_TRUE(lockIsHeld());
    EXPECT_FALSE(base::pathExists(box.dataDir() + "/update-pending.json"));
    EXPECT_THAT(log(),
                HasSubstr("обновление: 0.8.0 → 0.9.0 поставлено, служба перезапустится с новой версией"));
}

TEST_F(ServiceUpdate, ANewVersionThatNeverComesOnlineEndsWithTheOldOneUnderTheService) {
    addPrinter();
    offerTestRelease();
    {
        std::lock_guard lock(mu);
        offline.insert("Tolvane/0.9.0 (darwin)");
    }
    startService();
    // 0.8.0 hands over, 0.9.0 gives up on itself and puts 0.8.0 back: two restarts.
    ASSERT_TRUE(testkit::waitUntil([&] { return manager->ends().size() >= 2; }, std::chrono::seconds(60)))
        << log();
    // The first 75 is 0.8.0 leaving after the swap, the second is 0.9.0 leaving after its own
    // rollback. Both ask for a restart, so neither run is followed by a stop of the service.
    EXPECT_EQ(manager->ends(), (std::vector<int>{kServiceRestartStatus, kServiceRestartStatus}));
    EXPECT_THAT(log(), HasSubstr("обновление: возвращаю 0.8.0: новая версия не вышла на связь за 5 мин"));
    EXPECT_EQ(versionAt(bundle), "0.8.0\n");
    EXPECT_TRUE(failedNames("0.9.0"));
    EXPECT_FALSE(base::pathExists(box.dataDir() + "/update-pending.json"));
    // Between two runs the pid is -1 and the lock free, so both are polled until the restored
    // version is up.
    ASSERT_TRUE(testkit::waitUntil([&] { return manager->mainPid() > 0 && lockIsHeld(); }))
        << "0.8.0 runs again";
    EXPECT_TRUE(onlyTheServiceRuns());
    EXPECT_TRUE(printsAJob()) << log();
    // It does not take the failed version again.
    EXPECT_EQ(manager->ends().size(), 2u);
}

// A 0.9.0 whose program ends at once never reaches its own start step; the
// previous bundle's program, run by the unit after the failed run, puts 0.8.0 back.
TEST_F(ServiceUpdate, ANewVersionThatFailsAtOnceEndsWithTheOldOneUnderTheService) {
    addPrinter();
    ASSERT_NO_FATAL_FAILURE(offerDyingRelease());

    startService();
    ASSERT_TRUE(reported(1)) << log();
    // The reporter is the previous bundle's program, which learns of the 3 from EXIT_STATUS and
    // words it just as a watching old version would.
    EXPECT_EQ(reportsSoFar(),
              (std::vector<Report>{{"0.8.0", "0.9.0", "rolled_back",
                                    "новая версия закрылась, не выйдя на связь: exit status 3"}}));
    // The report arrives while the stop program is still running, and the run is recorded only
    // after that program ends, hence the wait.
    ASSERT_TRUE(testkit::waitUntil([&] { return manager->ends().size() >= 2; })) << log();
    // 75 is 0.8.0 handing over, 3 is the script's own end. The manager restarts after both, the
    // second time with 0.8.0 back in place.
    EXPECT_EQ(manager->ends(), (std::vector<int>{kServiceRestartStatus, 3}));
    EXPECT_EQ(versionAt(bundle), "0.8.0\n");
    EXPECT_TRUE(failedNames("0.9.0"));
    ASSERT_TRUE(testkit::waitUntil([&] { return manager->mainPid() > 0 && lockIsHeld(); }))
        << "0.8.0 runs again";
    EXPECT_EQ(runningExe(), bundle + "/" + kExe);
    EXPECT_TRUE(printsAJob()) << log();
    // Still two after a printed job: the restored version stays up and leaves the failed release
    // alone.
    EXPECT_EQ(manager->ends().size(), 2u);
}

}  // namespace
}  // namespace update
