/*
 * Checks which announcements become listed printers, how they are merged with the configured list,
 * and what happens without a daemon. The first two tests hand made-up announcements straight to
 * the functions; the last two go through the fake bridge and reset it at both ends. The browser
 * starts once per process, so the last test passes only if nothing in the process has called
 * browseNetwork before it.
 */
#include "printers/found_printers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "native/fake/fake_bridge.h"
#include "printers/discover.h"
#include "printers/list_command.h"
#include "testkit/log_capture.h"
#include "testkit/sandbox.h"

namespace printers {
namespace {

// Name, address and port stay fixed, since speaksLabelLanguage looks only at the four TXT fields.
Announced ipp(std::string pdl, std::string product = "", std::string ty = "", std::string mfg = "") {
    return {"P",           "10.0.0.9",    631, ZT_DNSSD_IPP, std::move(pdl), std::move(product),
            std::move(ty), std::move(mfg)};
}

TEST(FoundPrinters, TxtRecordsThatSpeakALabelLanguage) {
    struct Case {
        const char* why;
        Announced a;
        bool label;
    };
    // The near misses matter most here: "(PTSCanner 5)" splits into "ptscanner" and "5", and
    // neither these nor "tscx" equal "tsc".
    const Case cases[] = {
        {"zebra zpl type", ipp("application/pdf,application/vnd.zebra-zpl"), true},
        {"tspl type, upper case", ipp("image/urf, APPLICATION/X-TSPL"), true},
        {"epl type", ipp("application/vnd.eltron-epl"), true},
        {"office types only", ipp("application/pdf,image/urf,application/postscript"), false},
        {"zpl only in the main type", ipp("zpl/pdf"), false},
        {"no txt at all", ipp(""), false},
        {"product names zebra", ipp("application/pdf", "(Zebra ZD421-203dpi)"), true},
        {"ty names tsc", ipp("", "", "TSC TE210"), true},
        {"usb_MFG names godex", ipp("", "", "", "GODEX"), true},
        {"maker inside a longer word", ipp("", "(PTSCanner 5)", "HP LaserJet tscx"), false},
        {"office printer", ipp("", "(HP LaserJet Pro M404)", "HP LaserJet Pro M404"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(speaksLabelLanguage(c.a), c.label);
    }
}

TEST(FoundPrinters, RawPortsFirstLabelIppAtTheRawPortNoneTwice) {
    // The LPD service on port 515 is listed through its "ty" and moves to port 9100; the office
    // printer names neither a language nor a maker and drops out.
    const std::vector<Announced> announced = {
        {"Zebra Pack", "10.0.0.5", 9100, ZT_DNSSD_RAW, "", "", "", ""},
        // The same printer over IPP: its raw service is listed already.
        {"Zebra Pack", "10.0.0.5", 631, ZT_DNSSD_IPP, "application/vnd.zebra-zpl", "", "", ""},
        {"Склад TSC", "10.0.0.6", 515, ZT_DNSSD_LPD, "", "", "TSC TE200", ""},
        {"Office", "10.0.0.7", 631, ZT_DNSSD_IPP, "application/pdf", "", "", ""},
        {"Another port", "10.0.0.8", 9101, ZT_DNSSD_RAW, "", "", "", ""},
        {"Added already", "10.0.0.10", 9100, ZT_DNSSD_RAW, "", "", "", ""},
        {"Unresolved", "", 9100, ZT_DNSSD_RAW, "", "", "", ""},
        // Two interfaces report one service.
        {"Another port", "10.0.0.8", 9101, ZT_DNSSD_RAW, "", "", "", ""},
    };
    auto found = foundPrinters(announced, std::vector<std::string>{"10.0.0.10", "printer.local:9101"});
    // Names compare byte by byte, so the Cyrillic one comes last: its UTF-8 bytes are above the
    // ASCII letters.
    EXPECT_EQ(found, (std::vector<PrinterInfo>{
                         {"tcp:10.0.0.8:9101", "tcp", "Another port", true},
                         {"tcp:10.0.0.5:9100", "tcp", "Zebra Pack", true},
                         {"tcp:10.0.0.6:9100", "tcp", "Склад TSC", true},
                     }));
}

TEST(FoundPrinters, DiscoveryListsThemAfterTheConfiguredOnes) {
    testkit::Sandbox box;
    fake::reset();
    fake::setDnssdServices({fake::dnssdService("Zebra Pack", "10.0.0.5", 9100)});
    core::Config cfg;
    cfg.setNetwork(std::vector<std::string>{"10.0.0.4"});
    auto listed = Discover(cfg, {});
    // Only the last two entries are checked, so printers that other ways put ahead of them do not
    // disturb the test.
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[listed.size() - 2], (PrinterInfo{"tcp:10.0.0.4", "tcp", "10.0.0.4", false}));
    EXPECT_EQ(listed.back(), (PrinterInfo{"tcp:10.0.0.5:9100", "tcp", "Zebra Pack", true}));
    EXPECT_THAT(listLines({listed.back()}), ::testing::EndsWith(" tcp      Zebra Pack (найден в сети)\n"));

    // Discovery reads the announcements anew on each call, so a printer that is gone leaves the
    // list at once.
    fake::setDnssdServices({});
    EXPECT_EQ(Discover(cfg, {}).back().ID, "tcp:10.0.0.4");
    fake::reset();
}

TEST(FoundPrinters, WithoutADaemonTheLogSaysSoOnce) {
    fake::reset();
    fake::setDnssdAbsent("демон Avahi не запущен");
    testkit::LogCapture log;
    int changes = 0;
    browseNetwork([&] { ++changes; });
    // The second call must neither start the browser again nor clear the callback given by the
    // first.
    browseNetwork();
    EXPECT_THAT(log.text(), ::testing::HasSubstr("сеть: принтеры в сети не ищу: демон Avahi не запущен"));
    // First and last occurrence at the same position mean the phrase was logged exactly once.
    EXPECT_EQ(log.text().find("не ищу"), log.text().rfind("не ищу"));
    EXPECT_EQ(fake::callsNamed("zt_dnssd_start").size(), 1u);
    // A daemon's later events still reach the agent.
    fake::setDnssdServices({fake::dnssdService("Late", "10.0.0.5", 9100)});
    EXPECT_EQ(changes, 1);
    fake::reset();
}

}  // namespace
}  // namespace printers
