// A running agent's printer list follows the network's announcements and
// the seller's edits of config.json, without a restart.
#include <gtest/gtest.h>

#include "app/agent_fixture.h"
#include "core/data_dir.h"
#include "testkit/ports.h"

namespace app {
namespace {

class NetworkPrinters : public testing::AgentFixture {
protected:
    // False means either that the printer is absent or that its Found differs, so a false answer
    // does not tell the two apart.
    bool listed(const std::string& id, bool found) {
        std::lock_guard lock(a.mu);
        for (const auto& p : a.printers)
            if (p.ID == id) return p.Found == found;
        return false;
    }
    // Runs change and waits for the window state it leads to.
    void andItsPush(const std::function<void()>& change) {
        // Counted before the change runs, so a push made while change() is still working is not
        // missed.
        const size_t before = fake::stateDocuments().size();
        change();
        ASSERT_TRUE(fake::waitForStateDocuments(before + 1));
    }
};

TEST_F(NetworkPrinters, AnnouncedPrintersComeAndGoWithTheBrowser) {
    a.startNetworkPrinters();
    andItsPush([] { fake::setDnssdServices({fake::dnssdService("Zebra Pack", "10.0.0.5", 9100)}); });
    EXPECT_TRUE(listed("tcp:10.0.0.5:9100", true));
    EXPECT_NE(fake::stateDocuments().back().find(R"("name":"Zebra Pack — найден в сети")"), std::string::npos)
        << fake::stateDocuments().back();
    andItsPush([] { fake::setDnssdServices({}); });
    EXPECT_FALSE(listed("tcp:10.0.0.5:9100", true));
    EXPECT_TRUE(listed(printerID(), false));
}

TEST_F(NetworkPrinters, AnEditOfTheFileIsTakenWithinASecond) {
    // The config needs a file on disk before the watcher starts, because the watcher compares
    // later stamps with the first one it takes.
    ASSERT_FALSE(cfg.save());
    cfg = core::loadConfig();
    a.startNetworkPrinters();
    // Once the watcher sleeps it has taken its first stamp. An edit made earlier could become part
    // of that stamp and go unnoticed.
    ASSERT_TRUE(clock.awaitSleepers(1));

    // What `Tolvane add-printer` does in its own process.
    core::Config other = core::loadConfig();
    other.setNetwork(std::vector<std::string>{printerAddress(), "10.0.0.6:9101"});
    ASSERT_FALSE(other.save());
    // One second is the watcher's whole wait, so this single step wakes it for one look at the
    // file.
    andItsPush([&] { clock.advance(std::chrono::seconds(1)); });
    // Listed from the saved addresses with no announcement behind it, hence not found.
    EXPECT_TRUE(listed("tcp:10.0.0.6:9101", false));
    EXPECT_EQ(cfg.network(), other.network());
}

TEST_F(NetworkPrinters, TheWindowsDialogAddsAsTheCommandDoes) {
    // Nothing answers on a closed port, so the check fails unless the caller adds the printer
    // anyway.
    const std::string gone = "127.0.0.1:" + std::to_string(testkit::closedPort());
    a.addNetworkPrinter(gone, false);
    {
        std::lock_guard lock(a.mu);
        EXPECT_FALSE(a.netAdd.busy);
        EXPECT_FALSE(a.netAdd.ok);
        // rfind from position 0 can match only at the start: this tests the prefix and leaves the
        // reason after the colon open.
        EXPECT_EQ(a.netAdd.line.rfind("Не добавил " + gone + ": ", 0), 0u) << a.netAdd.line;
    }
    EXPECT_FALSE(listed("tcp:" + gone, false));

    a.addNetworkPrinter(gone, true);
    EXPECT_TRUE(listed("tcp:" + gone, false));
    // Loaded from the file again, which shows that the addition was saved behind the address
    // already there.
    EXPECT_EQ(core::loadConfig().network(), (core::Config::NetworkList{{printerAddress(), gone}}));
    const std::string last = fake::stateDocuments().back();
    EXPECT_NE(last.find(R"("netAdd":{"busy":false,"ok":true,"line":"Добавил сетевой принтер )"),
              std::string::npos)
        << last;
}

}  // namespace
}  // namespace app
