// A running agent's printer list follows the network's announcements and
// the seller's edits of config.json, without a restart.
#include <gtest/gtest.h>

#include "app/agent_fixture.h"
#include "core/data_dir.h"

namespace app {
namespace {

class NetworkPrinters : public testing::AgentFixture {
protected:
    bool listed(const std::string& id, bool found) {
        std::lock_guard lock(a.mu);
        for (const auto& p : a.printers)
            if (p.ID == id) return p.Found == found;
        return false;
    }
    // Runs change and waits for the window state it leads to.
    void andItsPush(const std::function<void()>& change) {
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
    ASSERT_FALSE(cfg.save());
    cfg = core::loadConfig();
    a.startNetworkPrinters();
    ASSERT_TRUE(clock.awaitSleepers(1));

    // What `Tolvane add-printer` does in its own process.
    core::Config other = core::loadConfig();
    other.setNetwork(std::vector<std::string>{printerAddress(), "10.0.0.6:9101"});
    ASSERT_FALSE(other.save());
    andItsPush([&] { clock.advance(std::chrono::seconds(1)); });
    EXPECT_TRUE(listed("tcp:10.0.0.6:9101", false));
    EXPECT_EQ(cfg.network(), other.network());
}

}  // namespace
}  // namespace app
