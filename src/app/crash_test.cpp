// The paired desktop agent killed with SIGKILL while server jobs print: no
// job is lost, none that the journal holds prints again, and the files it
// keeps read back whole.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "base/files.h"
#include "base/json.h"
#include "base/strings.h"
#include "core/journal.h"
#include "demo_service.h"
#include "testkit/agent_env.h"
#include "testkit/background.h"
#include "testkit/child.h"
#include "testkit/http_server.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"
#include "virtual_printer.h"

using ::testing::HasSubstr;

namespace {

using namespace std::chrono_literals;
using testkit::slurp;

std::string labelOf(int n) {
    return "SIZE 58 mm,40 mm\r\nCLS\r\nTEXT 10,10,\"2\",0,1,1,\"#" + std::to_string(n) + "#\"\r\nPRINT 1\r\n";
}

class CrashLoop : public ::testing::Test {
protected:
    void startPrinter(bool answersStatus) {
        vprinter::Options o;
        o.port = 0;
        o.outDir = sandbox.path("printer");
        o.answersStatus = answersStatus;
        auto opened = vprinter::VirtualPrinter::open(o);
        ASSERT_TRUE(opened) << opened.error().text();
        printer = std::move(*opened);
        serving = std::thread([this] {
            printer->run([this](const vprinter::JobReport& r) {
                const std::string bytes = slurp(r.saved);
                std::lock_guard lock(mu);
                // Only a whole copy counts as printed; a job cut off by a kill
                // is the printer's torn job, not a print.
                for (const auto& [id, label] : labels)
                    if (bytes == label) ++copies[id];
                ++received;
            });
        });
    }

    void SetUp() override {
        demo.install(http.server());
        http.start();
        env = testkit::headlessAgentEnv(sandbox, http.url());
        env.push_back("ZENTREL_TEST_TIMESCALE=50");
    }

    void TearDown() override {
        agent.reset();
        if (printer) printer->stop();
        if (serving.joinable()) serving.join();
    }

    // Pairs through the pair command, then names the printer in config.json.
    void pair() {
        demo.addCode("KILL-TEST");
        auto paired = testkit::runChild(testkit::agentPath(), {"pair", "KILL-TEST"}, env);
        ASSERT_EQ(paired.status, 0) << paired.err;
        auto cfg = base::parseJson(slurp(configPath()));
        ASSERT_TRUE(cfg);
        (*cfg)["network"] = base::Json::array({"127.0.0.1:" + std::to_string(printer->port())});
        sandbox.write(configPath(), cfg->dump(2));
    }

    void queue(int n) {
        const std::string id = "tcp:127.0.0.1:" + std::to_string(printer->port());
        for (int i = 1; i <= n; ++i) {
            std::string job = demo.queueJob(id, "tspl", labelOf(i));
            std::lock_guard lock(mu);
            labels[job] = labelOf(i);
        }
    }

    std::string configPath() const { return sandbox.dataDir() + "/config.json"; }

    void start() {
        agent = std::make_unique<testkit::Background>(testkit::agentPath(), std::vector<std::string>{}, env,
                                                      sandbox.path("agent.out"));
    }

    void kill9() {
        ::kill(agent->pid(), SIGKILL);
        ASSERT_TRUE(testkit::waitUntil([&] { return !agent->running(); }, 5s));
        agent.reset();
        // The printer notes a job once the dead agent's connection closes.
        std::this_thread::sleep_for(100ms);
    }

    int receivedJobs() {
        std::lock_guard lock(mu);
        return received;
    }
    std::map<std::string, int> copiesNow() {
        std::lock_guard lock(mu);
        return copies;
    }

    // The IDs of whole journal lines; a torn last line is left out and must
    // not count as any job's line either.
    std::set<std::string> journalled() {
        std::set<std::string> ids;
        const std::string text = slurp(sandbox.dataDir() + "/printed.log");
        size_t at = 0;
        while (at < text.size()) {
            const size_t nl = text.find('\n', at);
            if (nl == std::string::npos) {
                ADD_FAILURE() << "torn journal line: " << text.substr(at);
                break;
            }
            const std::string line = text.substr(at, nl - at);
            const size_t blank = line.find(' ');
            EXPECT_NE(blank, std::string::npos) << line;
            if (blank != std::string::npos) ids.insert(line.substr(0, blank));
            at = nl + 1;
        }
        for (const auto& id : ids) EXPECT_TRUE(core::journalHas(id)) << id;
        return ids;
    }

    // What a kill may never leave: a broken config or history.
    void expectFilesWhole() {
        auto cfg = base::parseJson(slurp(configPath()));
        ASSERT_TRUE(cfg) << slurp(configPath());
        const base::Json* token = base::member(*cfg, "token");
        ASSERT_TRUE(token && token->is_string() && !token->get<std::string>().empty());
        const std::string history = slurp(sandbox.dataDir() + "/prints.jsonl");
        const auto tail = core::historyTail(1000);
        size_t lines = std::count(history.begin(), history.end(), '\n');
        // Every newline-terminated record reads back; at most a last cut one is skipped.
        EXPECT_GE(tail.size(), lines) << history;
    }

    bool allReported() {
        for (const auto& j : demo.jobs())
            if (j.state != "printed") return false;
        return true;
    }
    // A job handed out to an agent that died before reporting it is handed
    // out again, as the server does once the report does not come.
    void requeueUnreported() {
        for (const auto& j : demo.jobs())
            if (j.state == "sent") demo.requeue(j.id);
    }

    testkit::Sandbox sandbox;
    demo::Service demo;
    testkit::HttpServer http;
    std::unique_ptr<vprinter::VirtualPrinter> printer;
    std::thread serving;
    std::vector<std::string> env;
    std::unique_ptr<testkit::Background> agent;

    std::mutex mu;
    std::map<std::string, std::string> labels;  // job ID -> its bytes
    std::map<std::string, int> copies;          // job ID -> whole copies printed
    int received = 0;
};

struct Snapshot {
    std::set<std::string> journal;
    std::map<std::string, int> copies;
};

TEST_F(CrashLoop, KillsAtRandomMomentsLoseNoJobAndRepeatNoJournalledOne) {
    constexpr int kJobs = 200, kKills = 20;
    const unsigned seed = 20261231;
    std::printf("kill schedule seed %u\n", seed);
    std::mt19937 rng(seed);
    startPrinter(true);
    pair();
    queue(kJobs);

    std::vector<Snapshot> snapshots;
    for (int k = 0; k < kKills; ++k) {
        const int before = receivedJobs();
        // Now and then a kill during start-up, otherwise a few jobs into the
        // run and at a random point of the next job.
        const int jobs = std::uniform_int_distribution<int>(0, 4)(rng);
        const auto extra = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 5000)(rng));
        start();
        // A job takes a few milliseconds, so this waits closer than waitUntil does.
        const auto limit = std::chrono::steady_clock::now() + 30s;
        while (receivedJobs() < before + jobs && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(200us);
        ASSERT_GE(receivedJobs(), before + jobs) << "run " << k + 1 << "\n" << testkit::agentLog(sandbox);
        std::this_thread::sleep_for(extra);
        kill9();
        snapshots.push_back({journalled(), copiesNow()});
        expectFilesWhole();
        requeueUnreported();
    }
    start();
    ASSERT_TRUE(demo.waitUntil([&](const demo::Service&) { return allReported(); }, 60s))
        << testkit::agentLog(sandbox);
    agent.reset();
    std::this_thread::sleep_for(100ms);

    const auto final = copiesNow();
    int twice = 0;
    for (const auto& j : demo.jobs()) {
        SCOPED_TRACE(j.id);
        const int n = final.contains(j.id) ? final.at(j.id) : 0;
        EXPECT_GE(n, 1);
        if (n > 1) ++twice;
    }
    for (size_t k = 0; k < snapshots.size(); ++k)
        for (const auto& id : snapshots[k].journal) {
            const int then = snapshots[k].copies.contains(id) ? snapshots[k].copies.at(id) : 0;
            EXPECT_EQ(final.at(id), then) << id << " journalled at kill " << k + 1 << " printed again";
        }
    expectFilesWhole();
    EXPECT_EQ(journalled().size(), static_cast<size_t>(kJobs));
    // Each kill can repeat at most the one job between the printer taking
    // its bytes and the journal line reaching the disk.
    int again = 0;
    for (const auto& j : demo.jobs()) again += j.attempts > 1;
    std::printf("%d of %d jobs printed twice over %d kills; %d handed out again after a kill\n", twice, kJobs,
                kKills, again);
    EXPECT_LE(twice, kKills / 4);
}

// A printer that never answers the status query holds the agent a second
// after each job; killed then, the job is journalled already.
TEST_F(CrashLoop, KillDuringTheStatusWaitDoesNotPrintTheJobAgain) {
    constexpr int kJobs = 3;
    startPrinter(false);
    pair();
    queue(kJobs);
    for (int k = 1; k <= kJobs; ++k) {
        start();
        ASSERT_TRUE(testkit::waitUntil([&] { return printer->queries() >= k; }, 30s))
            << slurp(sandbox.path("agent.out"));
        kill9();
        EXPECT_EQ(journalled().size(), static_cast<size_t>(k));
        requeueUnreported();
    }
    start();
    ASSERT_TRUE(demo.waitUntil([&](const demo::Service&) { return allReported(); }, 30s))
        << testkit::agentLog(sandbox);
    agent.reset();
    std::this_thread::sleep_for(100ms);
    for (const auto& [id, n] : copiesNow()) EXPECT_EQ(n, 1) << id;
    EXPECT_EQ(copiesNow().size(), static_cast<size_t>(kJobs));
}

// Temporary files in the data folder whose names start with name + ".".
std::vector<std::string> tempsOf(const std::string& dir, const std::string& name) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n.starts_with(name + ".") && n.ends_with(".tmp")) out.emplace_back(n);
    }
    ::closedir(d);
    return out;
}

bool straceWorks() {
    return testkit::runChild("/usr/bin/strace", {"-f", "-o", "/dev/null", "/bin/true"}).status == 0;
}

// strace kills the agent (SIGKILL) as it enters the rename that would put
// the new file in place: everything is written and flushed, nothing renamed.
TEST_F(CrashLoop, KillBeforeTheRenameLeavesTheOldFileAndTheNextStartClearsTheTemporaryOne) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace a child here (missing, or ptrace not allowed)";
    startPrinter(true);
    pair();
    demo.addCode("SECOND-CODE");
    struct Case {
        const char* file;
        int rename;  // which rename of the run puts the file in place
        std::vector<std::string> args;
    };
    const Case cases[] = {
        // The folder's write probe is renamed first.
        {"config.json", 2, {"backup-dir", sandbox.path("copies")}},
        {"config.json", 1, {"pair", "SECOND-CODE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::string path = sandbox.dataDir() + "/" + c.file;
        const std::string old = slurp(path);
        std::vector<std::string> args = {
            "-f",
            "-qq",
            "-o",
            "/dev/null",
            "-e",
            "trace=rename,renameat,renameat2",
            "-e",
            "inject=rename,renameat,renameat2:signal=SIGKILL:when=" + std::to_string(c.rename),
            testkit::agentPath()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto traced = testkit::runChild("/usr/bin/strace", args, env);
        EXPECT_EQ(traced.status, 128 + SIGKILL) << traced.out << traced.err;
        EXPECT_EQ(slurp(path), old);
        ASSERT_EQ(tempsOf(sandbox.dataDir(), c.file).size(), 1u) << "the kill came before the write";

        start();
        ASSERT_TRUE(testkit::waitUntil([&] { return tempsOf(sandbox.dataDir(), c.file).empty(); }, 20s))
            << tempsOf(sandbox.dataDir(), c.file)[0];
        agent.reset();
        EXPECT_TRUE(base::parseJson(slurp(path))) << slurp(path);
    }
}

// A preloaded library kills the agent as it calls the rename onto the named
// file (strace's path filter misses rename's second path, and the temporary
// name is made at random): each atomic write of the desktop agent and of the
// backup command (the backup archive's partial file included) leaves the
// old file whole, and the next start clears the temporary one.
TEST_F(CrashLoop, KillAtTheRenameOfEachAtomicWriteLeavesTheOldFile) {
    startPrinter(true);
    pair();
    const std::string printerID = "tcp:127.0.0.1:" + std::to_string(printer->port());
    // Each run gets settings unlike the last, so all three copies are saved anew.
    int variant = 0;
    auto newSettings = [&] {
        ++variant;
        demo.setPrinterSettings(printerID, base::Json{{"w", 50 + variant},
                                                      {"h", 40},
                                                      {"gap", 2},
                                                      {"dpi", 203},
                                                      {"flip", true},
                                                      {"protocol", "tspl"}});
        demo.setPrinterSettings("tcp:127.0.0.1:" + std::to_string(variant),
                                base::Json{{"w", 30}, {"h", 20}, {"gap", 2}, {"dpi", 203}, {"flip", true}});
    };
    const std::string copies = sandbox.home() + "/Vaultmere Norvessa";
    std::string archive;
    auto newArchive = [&](const std::string& name) {
        archive = std::string(200'000, static_cast<char>('a' + variant++ % 26));
        demo.backup.setOn(true);
        demo.backup.setArchive(name, archive);
    };
    // A journal one line past its trimming threshold and a job whose line
    // makes the agent trim it.
    auto fullLog = [&](const std::string& name, int lines, const std::function<std::string(int)>& line) {
        std::string text;
        for (int i = 1; i <= lines; ++i) text += line(i);
        sandbox.write(sandbox.dataDir() + "/" + name, text);
        requeueUnreported();
        queue(1);
    };
    auto jobLine = [](int i) { return "seed-" + std::to_string(i) + " 2025-03-07T14:05:09+03:00\n"; };
    auto historyLine = [](int i) {
        return R"({"at":"2025-03-07T14:05:09+03:00","kind":"job","job":"seed-)" + std::to_string(i) +
               R"(","ok":true})" + "\n";
    };
    const std::vector<std::string> windowSteps = {"ZENTREL_SNAPSHOT=" + sandbox.path("shot"),
                                                  "ZENTREL_TEST_DROP_PRINTER=" + printerID,
                                                  "ZENTREL_TEST_SHOW=menubar"};
    // A label dropped on the window prints and is kept as the last drop.
    const std::string dropped = labelOf(7);
    sandbox.write(sandbox.path("label.txt"), dropped);
    std::vector<std::string> dropSteps = windowSteps;
    dropSteps.push_back("ZENTREL_TEST_DROP=" + sandbox.path("label.txt"));
    sandbox.write(sandbox.dataDir() + "/drop.json", R"({"printer":"tcp:192.0.2.1:9100","local":{}})");
    sandbox.write(sandbox.dataDir() + "/appearance.json", R"({"icon":"both"})");
    struct Case {
        const char* name;
        std::string folder, file;
        int nth;                        // which rename onto the file
        std::vector<std::string> args;  // none: the desktop start
        std::vector<std::string> env;
        std::function<void()> before;
        std::function<std::string()> written;  // a piece of what the killed write carried
        std::vector<std::string> next =
            {};  // the run that clears the temporary file; none: the desktop start
    };
    auto width = [&] { return "\"w\": " + std::to_string(50 + variant); };
    const Case cases[] = {
        {"flip table",
         sandbox.dataDir(),
         "flip.json",
         1,
         {},
         {},
         newSettings,
         [&] { return "tcp:127.0.0.1:" + std::to_string(variant); }},
        {"settings copy", sandbox.dataDir(), "printer-settings.json", 1, {}, {}, newSettings, width},
        {"settings in config", sandbox.dataDir(), "config.json", 1, {}, {}, newSettings, width},
        {"drop choice", sandbox.dataDir(), "drop.json", 1, {}, windowSteps, [] {}, [&] { return printerID; }},
        {"appearance",
         sandbox.dataDir(),
         "appearance.json",
         1,
         {},
         windowSteps,
         [] {},
         [] { return std::string("menubar"); }},
        {"last drop's bytes",
         sandbox.dataDir() + "/drop-last",
         "printed.data",
         1,
         {},
         dropSteps,
         [] {},
         [&] { return dropped; }},
        {"last drop's description",
         sandbox.dataDir() + "/drop-last",
         "printed.json",
         1,
         {},
         dropSteps,
         [] {},
         [] { return std::string("\"name\":\"label.txt\""); }},
        {"backup archive",
         copies,
         "first.zip",
         1,
         {"backup"},
         {},
         [&] { newArchive("first.zip"); },
         [] { return std::string(); }},
        {"backup state",
         sandbox.dataDir(),
         "backup.json",
         1,
         {"backup"},
         {},
         [&] { newArchive("second.zip"); },
         [] { return std::string("second.zip.part"); }},
        {"backup folder probe",
         sandbox.path("chosen"),
         ".tolvane-probe",
         1,
         {"backup-dir", sandbox.path("chosen")},
         {},
         [] {},
         [] { return std::string("ok"); },
         {"backup-dir", sandbox.path("chosen")}},
        {"journal trimmed",
         sandbox.dataDir(),
         "printed.log",
         1,
         {},
         {},
         [&] { fullLog("printed.log", 2100, jobLine); },
         [&] { return jobLine(2100); }},
        {"history trimmed",
         sandbox.dataDir(),
         "prints.jsonl",
         1,
         {},
         {},
         [&] { fullLog("prints.jsonl", 550, historyLine); },
         [&] { return historyLine(550); }},
    };
    // JSON that reads back, lines none of which is torn, or all of what was written.
    auto whole = [](const Case& c, const std::string& text) {
        if (c.file.ends_with(".json")) return static_cast<bool>(base::parseJson(text));
        if (c.file.ends_with(".log") || c.file.ends_with(".jsonl")) return text.ends_with('\n');
        return text == c.written();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const std::string path = c.folder + "/" + c.file;
        const std::string old = slurp(path);
        std::vector<std::string> killEnv = env;
        killEnv.insert(killEnv.end(), c.env.begin(), c.env.end());
        killEnv.push_back("LD_PRELOAD=" + testkit::killAtRenameLibrary());
        killEnv.push_back("TESTKIT_KILL_AT_RENAME=" + c.file + "#" + std::to_string(c.nth));
        killEnv.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        testkit::Background run(testkit::agentPath(), c.args, killEnv, sandbox.path("agent.out"));
        ASSERT_TRUE(testkit::waitUntil([&] { return !run.running(); }, 30s))
            << "never renamed onto " << c.file << "\n"
            << testkit::agentLog(sandbox);
        EXPECT_EQ(run.stop(), 128 + SIGKILL) << slurp(sandbox.path("agent.out"));
        EXPECT_EQ(slurp(path), old);
        if (c.file.ends_with(".zip")) {
            // The download stays as the partial file, whole, for the next run.
            EXPECT_EQ(slurp(path + ".part").size(), 200'000u);
            auto again = testkit::runChild(testkit::agentPath(), {"backup"}, env);
            EXPECT_EQ(again.status, 0) << again.out << again.err;
            EXPECT_EQ(slurp(path), archive);
            EXPECT_FALSE(base::pathExists(path + ".part"));
            continue;
        }
        const auto temps = tempsOf(c.folder, c.file);
        ASSERT_EQ(temps.size(), 1u) << "the kill came before the write";
        const std::string temp = slurp(c.folder + "/" + temps[0]);
        EXPECT_TRUE(whole(c, temp)) << "the new file was not written whole";
        EXPECT_THAT(temp, HasSubstr(c.written()));

        if (c.next.empty()) {
            start();
            EXPECT_TRUE(testkit::waitUntil([&] { return tempsOf(c.folder, c.file).empty(); }, 20s))
                << temps[0];
            agent.reset();
        } else {
            auto next = testkit::runChild(testkit::agentPath(), c.next, env);
            EXPECT_EQ(next.status, 0) << next.out << next.err;
            EXPECT_TRUE(tempsOf(c.folder, c.file).empty()) << temps[0];
        }
        const std::string after = slurp(path);
        EXPECT_TRUE(after == old || whole(c, after)) << after;
    }
}

class DiskFaults : public CrashLoop {
protected:
    // Waits until the service holds the job as printed.
    bool reported(const std::string& id) {
        return demo.waitUntil(
            [&](const demo::Service& s) {
                for (const auto& j : s.jobs())
                    if (j.id == id) return j.state == "printed";
                return false;
            },
            20s);
    }

    // Two jobs print while writes fail, then some more polls each bring the
    // settings that cannot be saved.
    bool twoPrintedAndMorePolls(const std::string& printerID) {
        const std::string first = demo.queueJob(printerID, "tspl", kPlainLabel);
        const std::string second = demo.queueJob(printerID, "tspl", kPlainLabel);
        if (!reported(first) || !reported(second)) return false;
        const int polls = demo.polls();
        return demo.waitUntil([&](const demo::Service& s) { return s.polls() >= polls + 5; }, 20s);
    }

    static constexpr const char* kPlainLabel = "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1\r\n";
};

// The data folder made read-only (0500) under an agent that runs as nobody,
// since root passes mode bits: jobs still print, each failure is logged once,
// and the files catch up once the folder takes writes again.
TEST_F(DiskFaults, ReadOnlyDataFolderKeepsPrintingAndCatchesUpAfterwards) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to run the agent as nobody";
    startPrinter(true);
    pair();
    const std::string printerID = "tcp:127.0.0.1:" + std::to_string(printer->port());
    demo.setPrinterSettings(
        printerID,
        base::Json{{"w", 58}, {"h", 40}, {"gap", 2}, {"dpi", 203}, {"flip", false}, {"protocol", "tspl"}});
    auto owned = testkit::runChild("/bin/chown", {"-R", "nobody:nogroup", sandbox.root()});
    ASSERT_EQ(owned.status, 0) << owned.err;
    ASSERT_EQ(::chmod(sandbox.dataDir().c_str(), 0500), 0);
    std::vector<std::string> asNobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                         testkit::agentPath()};
    auto dropped = testkit::runChild("/usr/bin/setpriv",
                                     {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "/bin/true"});
    if (dropped.status != 0) GTEST_SKIP() << "setpriv cannot drop to nobody here: " << dropped.err;

    testkit::Background agentRun("/usr/bin/setpriv", asNobody, env, sandbox.path("agent.out"));
    ASSERT_TRUE(twoPrintedAndMorePolls(printerID)) << slurp(sandbox.path("agent.out"));
    std::string out = slurp(sandbox.path("agent.out"));
    EXPECT_EQ(testkit::countOf(out, "журнал печати не записан: "), 2u) << out;
    EXPECT_EQ(testkit::countOf(out, "настройки принтеров для разбора не сохранены: "), 1u) << out;
    EXPECT_EQ(testkit::countOf(out, "настройки принтеров не сохранены: "), 1u) << out;
    EXPECT_FALSE(base::pathExists(sandbox.dataDir() + "/printed.log"));

    ASSERT_EQ(::chmod(sandbox.dataDir().c_str(), 0700), 0);
    const std::string third = demo.queueJob(printerID, "tspl", kPlainLabel);
    ASSERT_TRUE(reported(third)) << slurp(sandbox.path("agent.out"));
    EXPECT_TRUE(testkit::waitUntil([&] {
        return testkit::has(slurp(configPath()), "\"settings\"") &&
               base::pathExists(sandbox.dataDir() + "/printer-settings.json");
    })) << slurp(configPath());
    agentRun.stop();
    EXPECT_EQ(journalled(), (std::set<std::string>{third}));
    EXPECT_TRUE(testkit::waitUntil([&] { return receivedJobs() == 3; }));
}

// Fills a file until the file system takes no more bytes.
void fillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "f", 1) == 1) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
}

// A tmpfs of a few hundred KB over the data folder, in a mount namespace of
// the agent's own so nothing shows on the host; the test reaches the mounted
// folder through /proc/<pid>/root. A filler file takes all its room: jobs
// still print, each failure is logged once, and the files are written again
// once the filler goes.
TEST_F(DiskFaults, FullDiskKeepsPrintingAndWritesAgainOnceThereIsRoom) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
    const std::string probe = sandbox.path("probe");
    ::mkdir(probe.c_str(), 0700);
    auto mounted = testkit::runChild("/usr/bin/unshare", {"-m", "--propagation", "private", "mount", "-t",
                                                          "tmpfs", "-o", "size=64k", "tmpfs", probe});
    if (mounted.status != 0)
        GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace: " << mounted.err;
    startPrinter(true);
    pair();
    const std::string printerID = "tcp:127.0.0.1:" + std::to_string(printer->port());
    auto sized = [&](int w) {
        demo.setPrinterSettings(
            printerID,
            base::Json{{"w", w}, {"h", 40}, {"gap", 2}, {"dpi", 203}, {"flip", false}, {"protocol", "tspl"}});
    };
    sized(58);
    // The folder's files go aside, the tmpfs over it, the files back in.
    const std::string script =
        "cp -a \"$1/.\" \"$2\" && mount -t tmpfs -o size=384k,mode=0700 tmpfs \"$1\" && "
        "cp -a \"$2/.\" \"$1\" && exec \"$3\"";
    ::mkdir(sandbox.path("aside").c_str(), 0700);
    testkit::Background agentRun("/usr/bin/unshare",
                                 {"-m", "--propagation", "private", "/bin/sh", "-c", script, "sh",
                                  sandbox.dataDir(), sandbox.path("aside"), testkit::agentPath()},
                                 env, sandbox.path("agent.out"));
    const std::string mountedData = "/proc/" + std::to_string(agentRun.pid()) + "/root" + sandbox.dataDir();
    // Until the mount is in place the path shows the host's folder, which
    // the filler must never fill (the host's /tmp may be a tmpfs too).
    struct stat host {};
    ASSERT_EQ(::stat(sandbox.dataDir().c_str(), &host), 0);
    auto onTmpfs = [&] {
        struct statfs fs {};
        struct stat mounted {};
        return ::statfs(mountedData.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
               ::stat(mountedData.c_str(), &mounted) == 0 && mounted.st_dev != host.st_dev;
    };
    ASSERT_TRUE(testkit::waitUntil([&] {
        return onTmpfs() && base::pathExists(mountedData + "/printer-settings.json");
    })) << slurp(sandbox.path("agent.out"));
    fillUp(mountedData + "/filler");

    sized(60);
    ASSERT_TRUE(twoPrintedAndMorePolls(printerID)) << slurp(sandbox.path("agent.out"));
    const std::string out = slurp(sandbox.path("agent.out"));
    EXPECT_EQ(testkit::countOf(out, "журнал печати не записан: write " + sandbox.dataDir() +
                                        "/printed.log: no space left on device"),
              2u)
        << out;
    EXPECT_EQ(testkit::countOf(out, "настройки принтеров для разбора не сохранены: write "), 1u) << out;
    EXPECT_EQ(testkit::countOf(out, "настройки принтеров не сохранены: write "), 1u) << out;
    EXPECT_LE(testkit::countOf(out, "no space left on device"), 4u) << out;
    EXPECT_EQ(slurp(mountedData + "/printed.log"), "");

    ASSERT_EQ(::unlink((mountedData + "/filler").c_str()), 0);
    const std::string third = demo.queueJob(printerID, "tspl", kPlainLabel);
    ASSERT_TRUE(reported(third)) << slurp(sandbox.path("agent.out"));
    EXPECT_EQ(slurp(mountedData + "/printed.log").substr(0, third.size() + 1), third + " ");
    EXPECT_TRUE(testkit::waitUntil([&] {
        return testkit::has(slurp(mountedData + "/config.json"), "60") &&
               testkit::has(slurp(mountedData + "/printer-settings.json"), "\"w\": 60");
    })) << slurp(mountedData + "/config.json")
        << slurp(mountedData + "/printer-settings.json");
    agentRun.stop();
    EXPECT_TRUE(testkit::waitUntil([&] { return receivedJobs() == 3; }));
}

// Collects what is written into a FIFO: a pipe, which no file size limit of
// the writer cuts short.
class FifoText {
public:
    explicit FifoText(std::string path) : m_path(std::move(path)) {
        ::mkfifo(m_path.c_str(), 0600);
        m_reader = std::thread([this] {
            const int fd = ::open(m_path.c_str(), O_RDONLY);
            char buf[4096];
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
                std::lock_guard lock(m_mu);
                m_text.append(buf, static_cast<size_t>(n));
            }
            ::close(fd);
        });
    }
    // Its writers are gone by now; opening the write end frees a reader
    // that none ever reached.
    ~FifoText() {
        ::close(::open(m_path.c_str(), O_WRONLY | O_NONBLOCK));
        m_reader.join();
    }
    const std::string& path() const { return m_path; }
    std::string text() {
        std::lock_guard lock(m_mu);
        return m_text;
    }

private:
    std::string m_path;
    std::mutex m_mu;
    std::string m_text;
    std::thread m_reader;
};

// A file size limit (RLIMIT_FSIZE through prlimit) that agent.log and the
// journal soon reach: the agent keeps polling and printing, and says each
// journal line it could not write (on standard error, a pipe the limit
// does not reach).
TEST_F(DiskFaults, WriteLimitKeepsTheAgentPrinting) {
    constexpr int kJobs = 80;
    startPrinter(true);
    pair();
    queue(kJobs);
    std::vector<std::string> limited = {"--fsize=2048", testkit::agentPath()};
    FifoText out(sandbox.path("agent.pipe"));
    testkit::Background agentRun("/usr/bin/prlimit", limited, env, out.path());
    EXPECT_TRUE(demo.waitUntil([&](const demo::Service&) { return allReported(); }, 30s)) << out.text();
    EXPECT_TRUE(agentRun.running()) << "the agent ended at the limit";
    agentRun.stop();
    EXPECT_LE(testkit::agentLog(sandbox).size(), 2048u);
    const size_t unwritten = kJobs - journalled().size();
    EXPECT_GT(unwritten, 0u) << "the journal never reached the limit";
    const std::string text = out.text();
    EXPECT_EQ(testkit::countOf(text, "журнал печати не записан: write " + sandbox.dataDir() +
                                         "/printed.log: file too large"),
              unwritten)
        << text;
    EXPECT_EQ(testkit::countOf(text, ": отправлено "), static_cast<size_t>(kJobs)) << text;
    EXPECT_TRUE(testkit::waitUntil([&] { return receivedJobs() == kJobs; }));
    for (const auto& [id, n] : copiesNow()) EXPECT_EQ(n, 1) << id;
}

}  // namespace
