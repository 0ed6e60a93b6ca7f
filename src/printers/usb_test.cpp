/*
 * Checks the USB code from error texts and IDs up to whole print jobs. The plain tests call single
 * functions, mostly with hand-made values, and compare the results. The UsbTest cases go through
 * the fake bridge: they set the interfaces it lists, and in one case its write answer, run
 * discoverUSB or printUSB, then check the results and the recorded calls. The fake's state and the
 * ZENTREL_TEST_USB variable outlive a single test, so the fixture clears both before and after
 * each one.
 */
#include "printers/usb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/format.h"
#include "native/bridge.h"
#include "native/fake/fake_bridge.h"
#include "printers/split_pieces.h"

using ::testing::HasSubstr;

namespace printers {
namespace {

// printUSB's own text when the lookup fails; usbError has a shorter one for a device that vanishes
// during the job.
constexpr const char* kNotFound = "USB-принтер не найден: отключён, выключен или подключён в другое гнездо";

class UsbTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        unsetenv("ZENTREL_TEST_USB");
    }
    void TearDown() override {
        fake::reset();
        unsetenv("ZENTREL_TEST_USB");
    }
};

TEST(UsbError, EveryRowOfTheTable) {
    const std::string busy = "Принтер занят другой программой на этом компьютере";
    const std::string gone = "USB-принтер не найден: отключён или выключен";
    const std::string late =
        "USB-принтер не принял данные вовремя: нет бумаги, открыта крышка или он выключен";
    const std::string stall = "USB-принтер отказался принимать данные (stall)";
    const std::string noPipe =
        "у USB-устройства нет канала для печати (bulk OUT): это не принтер или другой его интерфейс";
    const std::string sent =
        " (ушло 16384 из 40000 байт — принтер может ждать остаток: выключите и включите его)";
    struct Case {
        uint32_t status;
        const char* step;
        int64_t written;
        std::string text;
    };
    // Rows that share a status but not a step pin the order of the checks. Status 0xE00002BC at
    // "open" reads as busy, since each open failure without its own message does, and
    // ZT_USB_NO_DEVICE at "write" gives no byte count although 16384 bytes went out. Zero written
    // bytes also leave the count off.
    const Case cases[] = {
        {ZT_USB_EXCLUSIVE_ACCESS, "open", 0, busy},
        {ZT_USB_EXCLUSIVE_ACCESS, "write", 16384, busy},
        {ZT_USB_NO_DEVICE, "open", 0, gone},
        {0xE00002BCu, "open", 0, busy},
        {ZT_USB_NO_DEVICE, "write", 16384, gone},
        {ZT_USB_NO_DEVICE, "find", 0, gone},
        {0xE00002CAu, "find", 0, gone},
        {ZT_USB_ABORTED, "write", 0, late},
        {ZT_USB_NOT_RESPONDING, "write", 16384, late + sent},
        {ZT_USB_TRANSACTION_TIMEOUT, "write", 16384, late + sent},
        {ZT_USB_TRANSACTION_TIMEOUT, "write", 0, late},
        {ZT_USB_PIPE_STALLED, "write", 16384, stall + sent},
        {ZT_USB_PIPE_STALLED, "write", 0, stall},
        {ZT_USB_NOT_FOUND, "pipe", 0, noPipe},
        {0xE00002C7u, "pipe", 0, noPipe},
        {ZT_USB_NOT_FOUND, "write", 16384, noPipe},
        {0xE00002CAu, "write", 16384, "USB: ошибка IOKit 0xe00002ca на шаге write" + sent},
        {0xE00002C7u, "interface", 0, "USB: ошибка IOKit 0xe00002c7 на шаге interface"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.status << " " << c.step << " " << std::dec << c.written);
        EXPECT_EQ(usbError(c.status, c.step, c.written, 40000).text(), c.text);
    }
}

TEST(UsbError, MissingPermissionTellsWhatToDo) {
    // The permission check comes before the one for the "open" step, which would otherwise report
    // the printer as busy.
    for (const char* step : {"open", "write"}) {
        SCOPED_TRACE(step);
        auto text = usbError(ZT_USB_NOT_PERMITTED, step, 0, 100).text();
        EXPECT_THAT(text, HasSubstr("Нет доступа к USB-принтеру"));
        EXPECT_THAT(text, HasSubstr("правило udev"));
        EXPECT_THAT(text, HasSubstr("группу"));
    }
}

TEST(UsbID, BuiltFromLastingProperties) {
    struct Case {
        usbIface iface;
        const char* id;
    };
    // A serial replaces the location, and the interface number is added only when it is not 0.
    // Vendor and product are padded to four upper-case digits, locations to eight lower-case ones:
    // 0x00d1 becomes 00D1.
    const Case cases[] = {
        {{0x0483, 0x5743, 7, 0, "AB12cd", "", "", 0x14200000}, "VID_0483&PID_5743#AB12cd"},
        {{0x0a5f, 0x00d1, 7, 0, "", "", "", 0x1420000f}, "VID_0A5F&PID_00D1#@1420000f"},
        {{0x1203, 0x0230, 7, 1, "", "", "", 0x01300000}, "VID_1203&PID_0230#@01300000/1"},
        {{0x1203, 0x0230, 7, 2, "S1", "", "", 0}, "VID_1203&PID_0230#S1/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(usbID(c.iface), c.id);
    }
}

TEST(UsbTitle, NameFallsBackFromProductToIDs) {
    struct Case {
        usbIface iface;
        const char* title;
    };
    // Blanks count as no name: product " " falls back to " Acme ", which is trimmed too. The first
    // word depends on the vendor table, not on the name, so 0x04b8 stays "Принтер" even with the
    // vendor string "Seiko".
    const Case cases[] = {
        {{0x0483, 1, 255, 0, "", "Acme", "  XP-365B \n", 0}, "Термопринтер XP-365B (USB)"},
        {{0x0483, 1, 255, 0, "", " Acme ", " ", 0}, "Термопринтер Acme (USB)"},
        {{0x0483, 1, 255, 0, "", "", "", 0}, "Термопринтер Xprinter (USB)"},
        {{0x1203, 1, 7, 0, "", "", "", 0}, "Термопринтер TSC (USB)"},
        {{0x04b8, 0x0e28, 7, 0, "", "", "", 0}, "Принтер 04B8:0E28 (USB)"},
        {{0x04b8, 0x0e28, 7, 0, "", "Seiko", "", 0}, "Принтер Seiko (USB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(usbTitle(c.iface), c.title);
    }
}

TEST(UsbVendors, TableAndIDPattern) {
    EXPECT_EQ(usbMaker(0x28E9), "Gprinter");
    EXPECT_EQ(usbMaker(0x1D90), "Citizen");
    EXPECT_EQ(usbMaker(0x04B8), "");
    EXPECT_EQ(usbVendorName(0x0FE6), "Rongta/ICS");
    struct Case {
        const char* text;
        std::optional<int32_t> vid;
    };
    // VID_12G4 breaks off at the G, and the search goes on to VID_0483; two digits alone give
    // none.
    const Case cases[] = {
        {"usb:VID_0A5F&PID_00D1#X", 0x0A5F}, {"vid_1fc9&pid_2016", 0x1FC9},
        {"VID_12G4 VID_0483", 0x0483},       {"VID_12", std::nullopt},
        {"cups:Zebra", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(usbVendorInID(c.text), c.vid);
    }
}

TEST(UsbVendors, UdevRuleOpensEveryVendorOfTheTable) {
    std::ifstream in(std::string(TOLVANE_SOURCE_DIR) + "/packaging/udev/60-tolvane-usb-printers.rules");
    ASSERT_TRUE(in);
    std::stringstream rules;
    rules << in.rdbuf();
    int vendors = 0;
    for (int32_t vid = 0; vid <= 0xFFFF; ++vid) {
        if (!usbVendorName(vid)) continue;
        ++vendors;
        auto match = base::format("ATTR{idVendor}==\"%04x\"", vid);
        SCOPED_TRACE(match);
        EXPECT_THAT(rules.str(), HasSubstr(match));
    }
    // A vendor added to the table needs both a udev rule and a new count here.
    EXPECT_EQ(vendors, 15);
}

TEST(UsbPrinters, KeepsPrinterInterfacesOncePerDevice) {
    // Three interfaces remain. "second" shares IDs, empty serial and location with "first", while
    // "vendor" passes with class 255 because 0x0483 is in the table. "only one" has interface
    // number 1 and still stays, as no earlier interface holds its key.
    const std::vector<usbIface> list = {
        {0x0483, 0x5743, 7, 0, "", "", "first", 0x14200000},
        {0x0483, 0x5743, 7, 1, "", "", "second", 0x14200000},  // same device
        {0x0483, 0x5743, 3, 0, "", "", "hid", 0x14300000},     // not a printer class
        {0x0483, 0x5743, 255, 0, "", "", "vendor", 0x14400000},
        {0x04b8, 0x0001, 255, 0, "", "", "foreign", 0x14500000},  // vendor outside the table
        {0x04b8, 0x0002, 7, 1, "", "", "only one", 0x14600000},
    };
    auto kept = usbPrinters(list);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].Product, "first");
    EXPECT_EQ(kept[1].Product, "vendor");
    EXPECT_EQ(kept[2].Product, "only one");
    EXPECT_EQ(usbID(kept[2]), "VID_04B8&PID_0002#@14600000/1");
}

TEST_F(UsbTest, DiscoversOnePrinterPerDeviceWithUniqueNames) {
    // Six interfaces yield three printers: the second repeats a device, the receiver has class 3,
    // and 0x9999 is outside the table for class 255.
    fake::setUsbInterfaces({
        fake::usbIface(0x0483, 0x5743, 7, 0, 0x14200000, "", "", "XP-365B"),
        fake::usbIface(0x0483, 0x5743, 7, 1, 0x14200000, "", "", "XP-365B"),
        fake::usbIface(0x0483, 0x5743, 7, 0, 0x14300000, "", "", "XP-365B"),
        fake::usbIface(0x046d, 0xc52b, 3, 0, 0x14400000, "", "Logitech", "Receiver"),
        fake::usbIface(0x9999, 0x0001, 255, 0, 0x14500000, "", "", "Gadget"),
        fake::usbIface(0x0483, 0x5743, 255, 0, 0x14600000, "SN9", "", "XP-365B"),
    });
    // Equal titles are numbered in list order, while the IDs stay apart by location or serial.
    const std::vector<PrinterInfo> want = {
        {"usb:VID_0483&PID_5743#@14200000", "usb", "Термопринтер XP-365B (USB)"},
        {"usb:VID_0483&PID_5743#@14300000", "usb", "Термопринтер XP-365B (USB) 2"},
        {"usb:VID_0483&PID_5743#SN9", "usb", "Термопринтер XP-365B (USB) 3"},
    };
    EXPECT_EQ(discoverUSB(), want);
    auto lists = fake::callsNamed("zt_list");
    ASSERT_EQ(lists.size(), 1u);
    // The one recorded argument is the capacity, so this value must change together with
    // kListCapacity.
    EXPECT_EQ(lists[0].args, std::vector<std::string>{"256"});
}

TEST_F(UsbTest, NoDevicesNoPrinters) { EXPECT_TRUE(discoverUSB().empty()); }

TEST_F(UsbTest, TestVariableAddsAPrinterThatCannotBePrinted) {
    setenv("ZENTREL_TEST_USB", "Витрина", 1);
    const std::vector<PrinterInfo> want = {
        {"usb:VID_1FC9&PID_2016#@08400000", "usb", "Термопринтер Витрина (USB)"}};
    EXPECT_EQ(discoverUSB(), want);
    // discoverUSB adds the made-up interface, but printUSB looks only in what listUSB returns, so
    // the ID just discovered is not found.
    auto result = printUSB("VID_1FC9&PID_2016#@08400000", "SIZE 58 mm\r\n");
    EXPECT_EQ(result.error.text(), kNotFound);
    EXPECT_TRUE(fake::usbWrites().empty());

    setenv("ZENTREL_TEST_USB", "", 1);
    EXPECT_TRUE(discoverUSB().empty());
}

TEST_F(UsbTest, PrintsToTheInterfaceNamedInAnyLetterCase) {
    // One device is identified by its serial, the other by location and interface number, so both
    // forms of ID get matched below.
    fake::setUsbInterfaces({
        fake::usbIface(0x1203, 0x0230, 7, 0, 0x14200000, "ab9", "", "TE200"),
        fake::usbIface(0x1203, 0x0230, 7, 1, 0x14300000, "", "", "TE200"),
    });
    auto result = printUSB("vid_1203&pid_0230#@14300000/1", "PRINT 1\r\n");
    ASSERT_TRUE(result.error.ok()) << result.error.text();
    EXPECT_EQ(result.status, "printed (usb 9 bytes)");
    auto writes = fake::usbWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].vid, 0x1203);
    EXPECT_EQ(writes[0].pid, 0x0230);
    EXPECT_EQ(writes[0].num, 1);
    EXPECT_EQ(writes[0].location, 0x14300000u);
    EXPECT_EQ(std::string(writes[0].data.begin(), writes[0].data.end()), "PRINT 1\r\n");
    EXPECT_EQ(fake::callsNamed("zt_write")[0].args[5], "30000");

    // A serial in the ID is matched without regard to case as well.
    EXPECT_TRUE(printUSB("VID_1203&PID_0230#AB9", "x").error.ok());
}

TEST_F(UsbTest, NothingToSendSucceedsWithoutWriting) {
    // The device is present, so success here means that the job sent nothing, not that the lookup
    // was skipped.
    fake::setUsbInterfaces({fake::usbIface(0x1203, 0x0230, 7, 0, 0x14200000)});
    auto result = printUSB("VID_1203&PID_0230#@14200000", "");
    EXPECT_TRUE(result.error.ok());
    EXPECT_EQ(result.status, "printed (usb 0 bytes)");
    EXPECT_TRUE(fake::usbWrites().empty());
}

TEST_F(UsbTest, UnpluggedPrinterIsNotFound) {
    // The same model without a serial at another location: the IDs differ only after '@', so the
    // lookup must not settle for the model.
    fake::setUsbInterfaces({fake::usbIface(0x1203, 0x0230, 7, 0, 0x14200000)});
    auto result = printUSB("VID_1203&PID_0230#@14300000", "x");
    EXPECT_EQ(result.error.text(), kNotFound);
    EXPECT_EQ(result.status, "");
    EXPECT_TRUE(fake::usbWrites().empty());
}

TEST_F(UsbTest, FailedWriteReportsWhatWasSent) {
    fake::setUsbInterfaces({fake::usbIface(0x1203, 0x0230, 7, 0, 0x14200000)});
    // The answer holds the status, the bytes taken and the failing step. A timeout after 16384
    // bytes makes usbError add the byte count, with the job's single piece of 50000 as the total.
    fake::setUsbWriteAnswer([](const fake::UsbWrite&) {
        return fake::UsbWriteAnswer{static_cast<int32_t>(ZT_USB_TRANSACTION_TIMEOUT), 16384, "write"};
    });
    auto result = printUSB("VID_1203&PID_0230#@14200000", std::string(50000, 'x'));
    EXPECT_EQ(result.status, "");
    EXPECT_EQ(result.error.text(),
              "USB-принтер не принял данные вовремя: нет бумаги, открыта крышка или он выключен"
              " (ушло 16384 из 50000 байт — принтер может ждать остаток: выключите и включите его)");
}

TEST_F(UsbTest, LabelsGoOutAsTheyComeInOneWriteEach) {
    fake::setUsbInterfaces({fake::usbIface(0x1203, 0x0230, 7, 0, 0x14200000)});
    std::string job;
    // Multiplying by 7 runs through all 256 byte values, zero included, and the pattern repeats
    // every 256 bytes. As 20000 is no multiple of 256, swapping the first two pieces would change
    // the result.
    for (int i = 0; i < 50000; ++i) job += static_cast<char>(i * 7);
    auto result = printUSB("VID_1203&PID_0230#@14200000", fixtures::splitPieces(job, 20000));
    ASSERT_TRUE(result.error.ok()) << result.error.text();
    EXPECT_EQ(result.status, "printed (usb 50000 bytes)");
    std::string arrived;
    for (const auto& w : fake::usbWrites()) arrived.append(w.data.begin(), w.data.end());
    // 50000 bytes in pieces of 20000 make writes of 20000, 20000 and 10000.
    EXPECT_EQ(fake::usbWrites().size(), 3u);
    EXPECT_EQ(arrived, job);
}

}  // namespace
}  // namespace printers
