// The report lists what a real discovery finds: a queue of a private cupsd,
// a network printer (the virtual printer) and a USB printer of the fake.
#include <cstdlib>
#include <thread>

#include "native/fake/fake_bridge.h"
#include "printers/discover.h"
#include "printers/titles.h"
#include "support/diag_send.h"
#include "support/support_fixture.h"
#include "testkit/child.h"
#include "testkit/private_cups.h"
#include "virtual_printer.h"

namespace support {
namespace {

using testing::SupportFixture;

// Sets up three printers for a real discovery: a raw socket queue in a private cupsd, the virtual
// printer's own TCP address and a faked USB interface. The queue and the address lead to the same
// virtual printer.
class DiagDiscovery : public SupportFixture {
protected:
    void SetUp() override {
        // TearDown still runs after a skip or a failed assertion in SetUp, which is why it checks
        // printer and printerThread before using them.
        if (!testkit::PrivateCups::installed())
            GTEST_SKIP() << "cupsd or its socket backend is not installed";
        vprinter::Options o;
        // Port 0 lets the system pick a free port; the real number is read from printer->port()
        // below.
        o.port = 0;
        o.outDir = sandbox.path("jobs");
        auto p = vprinter::VirtualPrinter::open(o);
        ASSERT_TRUE(p) << p.error().text();
        printer = std::move(*p);
        // run() occupies its thread until stop() is called, so it gets one of its own.
        printerThread = std::thread([this] { printer->run([](const vprinter::JobReport&) {}); });
        cups = std::make_unique<testkit::PrivateCups>(sandbox);
        ASSERT_TRUE(cups->ready()) << testkit::slurp(cups->errorLog());
        const std::string uri = "socket://127.0.0.1:" + std::to_string(printer->port());
        auto added = testkit::runChild("/usr/sbin/lpadmin", {"-p", "Raw58", "-v", uri, "-E"});
        ASSERT_EQ(added.status, 0) << added.err;
        fake::reset();
        fake::setUsbInterfaces({fake::usbIface(0x0a5f, 0x0164, 7, 0, 0x14200000, "ZD1", "Zebra", "ZD220")});
        setenv("ZENTREL_USB_DIRECT", "1", 1);
        cfg.setNetwork(std::vector<std::string>{"127.0.0.1:" + std::to_string(printer->port())});
    }
    void TearDown() override {
        // The variable belongs to the whole process and would otherwise reach later tests.
        unsetenv("ZENTREL_USB_DIRECT");
        cups.reset();
        // stop() has to come before join(), which would otherwise wait for a run() that does not
        // end.
        if (printer) printer->stop();
        if (printerThread.joinable()) printerThread.join();
    }

    std::unique_ptr<testkit::PrivateCups> cups;
    std::unique_ptr<vprinter::VirtualPrinter> printer;
    std::thread printerThread;
};

TEST_F(DiagDiscovery, TheUploadListsThePrintersFound) {
    const auto found = printers::Discover(cfg);
    std::vector<std::string> kinds;
    for (const auto& p : found) kinds.push_back(p.Kind);
    // The order matters too: the checks at the end address the entries by index.
    ASSERT_EQ(kinds, (std::vector<std::string>{"cups", "usb", "tcp"}));

    // No features and no callbacks, so the upload is not followed by a chat message and the reply
    // is the short one.
    ASSERT_EQ(sendDiag(cfg, found, {{}, {}, {}}), "Отправил разбор, посмотрим и ответим.");
    auto report = base::parseJson(side.uploads().back().report);
    ASSERT_TRUE(report);
    const auto titles = printers::printerTitles(found);
    const auto& listed = (*report)["printers"];
    ASSERT_EQ(listed.size(), found.size());
    // The report must keep discovery's order, as titles are matched to printers by position.
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(found[i].ID);
        EXPECT_EQ(listed[i]["id"], found[i].ID);
        EXPECT_EQ(listed[i]["kind"], found[i].Kind);
        EXPECT_EQ(listed[i]["name"], found[i].Name);
        EXPECT_EQ(listed[i]["title"], titles[i]);
    }
    EXPECT_EQ(listed[0]["id"], "cups:Raw58");
    EXPECT_EQ(listed[1]["protocol_guess"], "zpl") << "Zebra's vendor ID";
    EXPECT_EQ(listed[2]["id"], "tcp:" + cfg.network()->front());
}

}  // namespace
}  // namespace support
