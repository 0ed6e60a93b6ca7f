/*
 * Checks how the zt_ functions behave with areas missing and with some installed. With no area
 * they return fixed fallback answers; with one, the call must reach that area and no other. The
 * installed set is global to the process, so each test installs its own and the fixture clears it
 * afterwards.
 */
#include "native/seam.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "native/fake/fake_bridge.h"

using ::testing::HasSubstr;

namespace {

class Seam : public ::testing::Test {
protected:
    void TearDown() override { native::install({}); }
};

TEST_F(Seam, MissingAreasAnswerAsNoWindowYet) {
    native::install({});
    zt_ui_state("{}");
    zt_ui_show();
    EXPECT_EQ(zt_post_files("/tmp/a.pdf"), 0);
    EXPECT_EQ(zt_open_url("https://t.me/tolvane_support"), 0);
    zt_usb_iface records[2];
    EXPECT_EQ(zt_list(records, 2), 0);
    zt_pdf_doc* doc = nullptr;
    int32_t pages = -1;
    const uint8_t bytes[] = {'%', 'P', 'D', 'F'};
    // Here 1 is a failure, as an open that works answers 0; doc must stay null.
    EXPECT_EQ(zt_pdf_open(bytes, 4, &doc, &pages), 1);
    EXPECT_EQ(doc, nullptr);
}

TEST_F(Seam, MissingSystemAreaFailsWithItsReason) {
    native::install({});
    char err[128] = "";
    EXPECT_EQ(zt_autostart(1, err, sizeof err), -1);
    EXPECT_THAT(std::string(err), HasSubstr("автозапуск недоступен")) << err;
    err[0] = 0;
    EXPECT_EQ(zt_trash("/tmp/x", err, sizeof err), 0);
    EXPECT_THAT(std::string(err), HasSubstr("корзина недоступна")) << err;
    // Room for three bytes and the terminator, so the reason has to be cut to fit.
    char tiny[4] = "xyz";
    EXPECT_EQ(zt_trash("/tmp/x", tiny, sizeof tiny), 0);
    EXPECT_EQ(std::string(tiny).size(), 3u);
}

TEST_F(Seam, CallsReachOnlyTheInstalledArea) {
    // The fake's log outlives a test, so older calls would spoil the counts below.
    fake::reset();
    native::install({.usb = fake::usb(), .window = fake::window()});
    fake::setUsbInterfaces({fake::usbIface(0x1203, 0x0230, 7, 0, 0x01100000)});
    zt_ui_state("{\"paired\": true}");
    zt_usb_iface records[2];
    EXPECT_EQ(zt_list(records, 2), 1);
    EXPECT_EQ(records[0].vid, 0x1203);
    char err[64] = "";
    EXPECT_EQ(zt_autostart(0, err, sizeof err), -1);
    EXPECT_EQ(fake::stateDocuments(), std::vector<std::string>{"{\"paired\": true}"});
    EXPECT_TRUE(fake::callsNamed("zt_autostart").empty());

    // Installing replaces the whole set: the window area is gone, so the next document is not
    // logged and the count stays 1.
    native::install({.system = fake::system()});
    zt_ui_state("{}");
    // 0 is the fake's default answer, where the missing area gave -1 above.
    EXPECT_EQ(zt_autostart(0, err, sizeof err), 0);
    EXPECT_EQ(fake::stateDocuments().size(), 1u);
    EXPECT_EQ(fake::callsNamed("zt_autostart").size(), 1u);
}

}  // namespace
