/*
 * Checks the backup block and the folder change against a local HTTP server, while a fake bridge
 * records the documents pushed to the window. The fixture gives each test its own sandbox, config
 * and record; the server features live outside the record and are set by each test. The tests
 * cover when the block shows, what a folder change reports, and a change made while another thread
 * runs backups.
 */
#include "app/backup_side.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/server_features.h"
#include "backup/backup_now.h"
#include "backup/report.h"
#include "backup/state.h"
#include "native/fake/fake_bridge.h"
#include "testkit/http_server.h"
#include "testkit/ports.h"
#include "testkit/sandbox.h"

namespace app {
namespace {

class BackupSide : public ::testing::Test {
protected:
    BackupSide() {
        fake::reset();
        a.cfg = &cfg;
        cfg.setAuth("tok", "dev");
    }
    // The features are set through a free function, not on the record, so they are emptied here
    // lest the next test inherit them.
    ~BackupSide() override { setServerFeatures({}); }
    std::vector<base::Json> documents() const {
        std::vector<base::Json> docs;
        for (const auto& text : fake::stateDocuments()) docs.push_back(*base::parseJson(text));
        return docs;
    }

    testkit::Sandbox sandbox;
    core::Config cfg;
    // Declared after cfg, so it is destroyed first and its pointer to cfg stays valid to the end.
    App a;
};

TEST_F(BackupSide, BlockShowsOnlyWhenPairedOfferedAndSwitchedOn) {
    ::setenv("TZ", "Europe/Moscow", 1);
    ::tzset();
    backup::backupState s;
    s.Enabled = true;
    s.Name = "b.zip";
    s.When = 1741306500;  // 2025-03-07 03:15 in Moscow
    struct Case {
        const char* label;
        bool paired, offered, enabled;
    };
    // Each row lacks exactly one of the three conditions, so each lack alone must be enough to
    // turn the block off.
    const Case off[] = {{"unpaired", false, true, true},
                        {"not offered", true, false, true},
                        {"switched off", true, true, false}};
    for (const auto& c : off) {
        SCOPED_TRACE(c.label);
        a.paired = c.paired;
        setServerFeatures(c.offered ? std::vector<std::string>{"chat", "backup"}
                                    : std::vector<std::string>{"chat"});
        s.Enabled = c.enabled;
        // backupUI reads the saved snapshot, not s, so a change to s has to be saved before the
        // check.
        backup::save(s);
        EXPECT_EQ(backupUI(a).dump(), R"({"on":false})");
    }
    a.paired = true;
    a.busyDir = true;
    s.Enabled = true;
    backup::save(s);
    cfg.setBackupDir(sandbox.home() + "/Документы/Копии");
    EXPECT_EQ(backupUI(a).dump(), base::Json({{"on", true},
                                              {"dir", "Папка: ~/Документы/Копии"},
                                              {"status", "Последняя копия 07.03 в 03:15: b.zip."},
                                              {"busy", true}})
                                      .dump());
    ::unsetenv("TZ");
    ::tzset();
}

TEST_F(BackupSide, FolderChangeTellsWhatHappened) {
    testkit::HttpServer server;
    server.server().Post("/agent/backup", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"enabled":true,"ready":false})", "application/json");
    });
    server.start();
    a.paired = true;
    setServerFeatures({"backup"});
    backup::backupState on;
    on.Enabled = true;
    backup::save(on);
    const std::string good = sandbox.path("новая папка");
    struct Case {
        const char* label;
        std::string path, server;
        std::string msg;
        bool busyOnTheWay;
    };
    // The relative path is refused before busyDir is set, so no busy document appears. The other
    // two save the folder first and then fetch, so both pass through the busy stage, even when the
    // fetch fails.
    const Case cases[] = {
        {"relative", "копии", server.url(), "Эта папка не подходит: нужен полный путь к папке", false},
        {"good", good, server.url(), "", true},
        {"server away", good, "http://127.0.0.1:" + std::to_string(testkit::closedPort()),
         "Копия в новую папку пока не легла: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        cfg.Server = c.server;
        // Drops the documents of the row before, so the last one below belongs to this row.
        fake::reset();
        chooseBackupDir(a, c.path);
        auto docs = documents();
        ASSERT_FALSE(docs.empty());
        EXPECT_TRUE(docs.back()["msg"].get<std::string>().starts_with(c.msg)) << docs.back()["msg"];
        EXPECT_FALSE(a.busyDir);
        bool busySeen = false;
        for (const auto& d : docs)
            busySeen =
                busySeen || (d["msg"] == "Кладу свежую копию в новую папку…" && d["backup"]["busy"] == true);
        EXPECT_EQ(busySeen, c.busyOnTheWay);
    }
    // The last row failed its fetch, yet the folder stays, as it is saved before the fetch starts.
    // loadConfig then shows that it reached the disk.
    EXPECT_EQ(cfg.backupDir(), good);
    EXPECT_EQ(core::loadConfig().backupDir(), good);

    fake::reset();
    chooseBackupDir(a, "");
    EXPECT_TRUE(fake::stateDocuments().empty());
}

// Under ThreadSanitizer this is the check that the folder has one lock.
TEST_F(BackupSide, FolderChangeRacesTheLoop) {
    const std::string archive(4096, 'z');
    testkit::HttpServer server;
    server.server().Post("/agent/backup", [&](const httplib::Request& req, httplib::Response& res) {
        // The download address is built from the request's Host, so it leads back to this server's
        // own port.
        base::Json offer = {{"enabled", true},
                            {"name", "b.zip"},
                            {"size", archive.size()},
                            {"url", "http://" + req.get_header_value("Host") + "/b.zip"}};
        res.set_content(offer.dump(), "application/json");
    });
    server.server().Get("/b.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(archive, "application/zip");
    });
    server.server().Post("/agent/backup/taken", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    server.start();
    cfg.Server = server.url();
    a.paired = true;
    setServerFeatures({"backup"});

    std::thread loop([this] {
        for (int i = 0; i < 20; ++i) (void)backup::backupNow(cfg);
    });
    std::vector<std::string> chosen;
    for (int i = 0; i < 6; ++i) {
        // No folder is used twice, so a copy found in one was written for that choice.
        chosen.push_back(sandbox.path("папка " + std::to_string(i)));
        chooseBackupDir(a, chosen.back());
        a.push();
    }
    loop.join();
    backup::waitForReports();
    for (const auto& dir : chosen) EXPECT_EQ(testkit::slurp(dir + "/b.zip"), archive) << dir;
    EXPECT_EQ(cfg.backupDir(), chosen.back());
}

}  // namespace
}  // namespace app
