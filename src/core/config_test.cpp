/*
 * Checks the settings record against real files in a sandbox: where the file lies, its exact bytes
 * and modes, what survives broken input, and how two records or many threads share one file. Each
 * test begins without a server variable, since loadConfig would let that win over the file. An
 * Error converts to true on failure, so a good save is asserted with ASSERT_FALSE. Many tests
 * write a file, load it, save it and compare, which covers decode and encode together.
 */
#include "core/config.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "core/data_dir.h"
#include "testkit/sandbox.h"

namespace core {
namespace {

using testkit::modeOf;
using testkit::slurp;

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ::unsetenv("ZENTREL_SERVER"); }
    void TearDown() override { ::unsetenv("ZENTREL_SERVER"); }
    testkit::Sandbox sandbox;
};

TEST_F(ConfigTest, DataFolderFollowsXdgConfigHome) {
    EXPECT_EQ(appDir(), sandbox.dataDir());
    EXPECT_EQ(oldAppDir(), sandbox.configHome() + "/TolvaneZentrel");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    // A relative value is ignored, so the path falls back to .config under the home folder.
    EXPECT_EQ(appDir(), sandbox.home() + "/.config/Tolvane");
}

TEST_F(ConfigTest, DefaultsAndTheFirstSave) {
    Config cfg = loadConfig();
    EXPECT_EQ(cfg.Server, "https://api.tolvane.ru");
    EXPECT_EQ(cfg.Baud, 9600);
    EXPECT_EQ(cfg.token(), "");
    ASSERT_FALSE(cfg.save());
    // The bytes fix the key order, the null for no list and the lack of a final newline; settings
    // and backup_dir are left out because they are empty.
    EXPECT_EQ(slurp(configPath()),
              "{\n  \"server\": \"https://api.tolvane.ru\",\n  \"token\": \"\",\n  \"device\": \"\",\n"
              "  \"network\": null,\n  \"baud\": 9600\n}");
    EXPECT_EQ(modeOf(configPath()), 0600);
    EXPECT_EQ(modeOf(sandbox.dataDir()), 0700);
}

TEST_F(ConfigTest, RoundTripKeepsEveryFieldAndOrder) {
    // The mixed-case keys show that reading ignores case, the last slash of the server is to be
    // trimmed, and the unknown key must not stop the load.
    sandbox.write(configPath(), R"({"SERVER":"http://s/prefix/","Token":"t1","device":"d1",
        "network":["10.0.0.5","printer.local:9101"],"baud":19200,"unknown":true,
        "settings":{"usb:VID_1FC9":{"W":58,"h":40,"gap":2.5}},"backup_dir":"/b"})");
    Config cfg = loadConfig();
    EXPECT_EQ(cfg.Server, "http://s/prefix");
    EXPECT_EQ(cfg.token(), "t1");
    EXPECT_EQ(cfg.device(), "d1");
    ASSERT_TRUE(cfg.network());
    EXPECT_EQ(cfg.network()->size(), 2u);
    EXPECT_EQ(cfg.Baud, 19200);
    EXPECT_EQ(cfg.Settings.at("usb:VID_1FC9"), (LabelSize{58, 40, 2.5}));
    ASSERT_FALSE(cfg.save());
    const std::string first = slurp(configPath());
    EXPECT_EQ(
        first,
        "{\n  \"server\": \"http://s/prefix\",\n  \"token\": \"t1\",\n  \"device\": \"d1\",\n"
        "  \"network\": [\n    \"10.0.0.5\",\n    \"printer.local:9101\"\n  ],\n  \"baud\": 19200,\n"
        "  \"settings\": {\n    \"usb:VID_1FC9\": {\n      \"w\": 58,\n      \"h\": 40,\n      \"gap\": 2.5\n"
        "    }\n  },\n  \"backup_dir\": \"/b\"\n}");
    // Loading and saving once more must give the same bytes, so the written form is stable.
    ASSERT_FALSE(loadConfig().save());
    EXPECT_EQ(slurp(configPath()), first);
    EXPECT_FALSE(base::pathExists(configPath() + ".tmp"));
}

// The record's keys live in decode and in encode; each case must come back
// as it went in, and a full record writes no key that is not read.
TEST_F(ConfigTest, EveryKeyIsReadAndWrittenAlike) {
    struct Case {
        const char* key;
        base::Json value;
    };
    const Case cases[] = {
        {"server", "http://s"},
        {"token", "t1"},
        {"device", "d1"},
        {"network", base::Json::array({"10.0.0.5", "printer.local:9101"})},
        {"baud", 19200},
        {"settings", *base::parseJson(R"({"usb:VID_1FC9":{"w":58,"h":40,"gap":2.5}})")},
        {"backup_dir", "/b"},
    };
    base::Json all = base::Json::object();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        base::Json one = base::Json::object();
        one[c.key] = c.value;
        Config cfg;
        ASSERT_TRUE(decode(one, cfg));
        auto written = base::parseJson(cfg.encode());
        ASSERT_TRUE(written);
        // Only the member under test is compared, because encode also writes the defaults of other
        // keys.
        EXPECT_EQ((*written)[c.key], c.value);
        all[c.key] = c.value;
    }
    Config cfg;
    ASSERT_TRUE(decode(all, cfg));
    auto written = base::parseJson(cfg.encode());
    ASSERT_TRUE(written);
    // Here the whole documents are compared, so a key that encode writes and the table lacks fails
    // the test. The optional keys are filled too, so none is left out.
    EXPECT_EQ(*written, all) << written->dump();
}

TEST_F(ConfigTest, BrokenOrMistypedFileKeepsDefaults) {
    struct Case {
        const char* text;
        const char* server;
        int baud;
    };
    // Text that does not parse and an array in place of an object both leave the defaults. A
    // mistyped baud costs only itself: 9600 stays, while the server beside it is still taken.
    const Case cases[] = {
        {"{not json", "https://api.tolvane.ru", 9600},
        {R"({"baud":"fast","server":"http://a"})", "http://a", 9600},
        {"[]", "https://api.tolvane.ru", 9600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sandbox.write(configPath(), c.text);
        Config cfg = loadConfig();
        EXPECT_EQ(cfg.Server, c.server);
        EXPECT_EQ(cfg.Baud, c.baud);
    }
}

TEST_F(ConfigTest, EnvironmentServerWinsWithoutTrailingSlashes) {
    sandbox.write(configPath(), R"({"server":"http://file"})");
    ::setenv("ZENTREL_SERVER", "http://127.0.0.1:8080/api//", 1);
    EXPECT_EQ(loadConfig().Server, "http://127.0.0.1:8080/api");
}

TEST_F(ConfigTest, MigrationCopiesOldFilesOnce) {
    std::string old = oldAppDir();
    sandbox.write(old + "/printed.log", "job-1\n");
    sandbox.write(old + "/config.json", R"({"token":"old"})");
    migrateSettings();
    EXPECT_EQ(slurp(dataFile("printed.log")), "job-1\n");
    EXPECT_EQ(loadConfig().token(), "old");
    // flip.json was missing in the old folder, and that must not stop the copy of config.json,
    // which comes after it.
    EXPECT_FALSE(base::pathExists(dataFile("flip.json")));
    EXPECT_EQ(modeOf(dataFile("config.json")), 0600);
    EXPECT_TRUE(base::pathExists(old + "/config.json"));  // the old folder is never changed

    // With a config.json of our own, newer old files are ignored.
    sandbox.write(old + "/config.json", R"({"token":"newer"})");
    sandbox.write(old + "/flip.json", "{}");
    migrateSettings();
    EXPECT_EQ(loadConfig().token(), "old");
    EXPECT_FALSE(base::pathExists(dataFile("flip.json")));
}

TEST_F(ConfigTest, AtomicWriteReplacesOnlyByRename) {
    std::string path = sandbox.path("nested/dir/file.json");
    // The parent folders do not exist yet; writeFileAtomic makes them, with the mode 0700 checked
    // below.
    ASSERT_FALSE(base::writeFileAtomic(path, "one", 0600));
    // A stale, wider .tmp from an earlier crash must not widen the new file.
    sandbox.write(path + ".tmp", "stale");
    ::chmod((path + ".tmp").c_str(), 0666);
    ASSERT_FALSE(base::writeFileAtomic(path, "two", 0600));
    EXPECT_EQ(slurp(path), "two");
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(sandbox.path("nested/dir")), 0700);

    // An unwritable folder fails and leaves the old file as it was.
    ::chmod(sandbox.path("nested/dir").c_str(), 0500);
    // Root may write despite mode 0500, so the failure can be provoked only as another user.
    if (::geteuid() != 0) {
        base::Error e = base::writeFileAtomic(path, "three", 0600);
        EXPECT_TRUE(e);
        EXPECT_EQ(slurp(path), "two");
    }
    ::chmod(sandbox.path("nested/dir").c_str(), 0700);
}

TEST_F(ConfigTest, ConcurrentSavesNeverMix) {
    constexpr int kSavers = 8, kSaves = 25;
    std::vector<std::thread> savers;
    std::atomic<int> failures{0};
    for (int s = 0; s < kSavers; ++s)
        savers.emplace_back([&, s] {
            for (int n = 0; n < kSaves; ++n) {
                Config cfg;
                // The padding grows by 37 characters a round, from 0 to 24 * 37 = 888, so records
                // differ in length and bytes left over from a longer one would break the JSON.
                cfg.setAuth(
                    "token-" + std::to_string(s) + "-" + std::string(static_cast<size_t>(n * 37), 'x'),
                    "device-" + std::to_string(s));
                if (cfg.save()) ++failures;
            }
        });
    for (auto& t : savers) t.join();
    EXPECT_EQ(failures, 0);
    auto parsed = base::parseJson(slurp(configPath()));
    ASSERT_TRUE(parsed) << "whole JSON";
    const Config loaded = loadConfig();
    EXPECT_TRUE(loaded.token().starts_with("token-"));
    // Character 6 follows "token-", so "token-3-xx" must come with "device-3"; a mix of two savers
    // fails here. One digit is read, so kSavers must not exceed 10.
    EXPECT_EQ(loaded.device(), "device-" + loaded.token().substr(6, 1));
    std::vector<std::string> names;
    // Entries starting with a dot are not collected, so a hidden file beside config.json does not
    // fail the test.
    if (DIR* d = ::opendir(appDir().c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(d);
    }
    EXPECT_EQ(names, std::vector<std::string>{"config.json"}) << "no temporary file left";
}

TEST_F(ConfigTest, SetAuthIsSeenByCopies) {
    Config cfg;
    cfg.setAuth("tok", "dev");
    Config copy = cfg;
    EXPECT_EQ(copy.token(), "tok");
    EXPECT_EQ(copy.device(), "dev");
    EXPECT_TRUE(copy.paired());
}

// The seller's add-printer command edits the file while the agent's record
// lives on; the agent's next save (of new label sizes, say) keeps that edit.
TEST_F(ConfigTest, ASaveKeepsTheNetworkListAnotherProcessWrote) {
    sandbox.write(configPath(), R"({"token":"t1","network":["10.0.0.5"]})");
    Config agent = loadConfig();
    // Both records are loaded before either saves, so both remember the one-entry list.
    Config command = loadConfig();
    command.setNetwork(std::vector<std::string>{"10.0.0.5", "10.0.0.6:9101"});
    ASSERT_FALSE(command.save());

    agent.Settings["tcp:10.0.0.5"] = LabelSize{58, 40, 2};
    // The agent still holds one entry but the file has two, so save takes the two and writes them
    // with the new label size.
    ASSERT_FALSE(agent.save());
    Config after = loadConfig();
    EXPECT_EQ(after.network(), (Config::NetworkList{{"10.0.0.5", "10.0.0.6:9101"}}));
    EXPECT_EQ(after.Settings.size(), 1u);
    EXPECT_EQ(agent.network(), after.network());

    // The agent's own change after that is its own again.
    agent.setNetwork(std::vector<std::string>{"10.0.0.6:9101"});
    // The save before made the two-entry list the remembered one. The file still matches it, so
    // the shorter list counts as the agent's own change and is written.
    ASSERT_FALSE(agent.save());
    EXPECT_EQ(loadConfig().network(), (Config::NetworkList{{"10.0.0.6:9101"}}));
}

TEST_F(ConfigTest, ARecordNeverLoadedWritesItsOwnList) {
    sandbox.write(configPath(), R"({"network":["10.0.0.5"]})");
    // Made without loadConfig, so it remembers no list from the file and its own replaces the one
    // there.
    Config made;
    made.setNetwork(std::vector<std::string>{"10.0.0.7"});
    ASSERT_FALSE(made.save());
    EXPECT_EQ(loadConfig().network(), (Config::NetworkList{{"10.0.0.7"}}));
}

}  // namespace
}  // namespace core
