// The USB area (zt_list, zt_write) on libusb against devices emulated by umockdev (sysfs,
// udev and the usbfs nodes). Runs under umockdev-wrapper.
#include <gtest/gtest.h>
#include <umockdev.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "native/seam.h"
#include "native/usb/emulated_usb.h"
#include "native/usb/usb_area.h"

namespace {

using testkit::usb::Device;
using testkit::usb::kBulkIn;
using testkit::usb::kBulkOut;

// Gives each test its own umockdev testbed with no devices in it. Tests describe devices as text
// records, then call the exported USB functions, which reach the emulated bus through libusb.
class EmulatedBus : public ::testing::Test {
protected:
    void SetUp() override {
        // umockdev redirects file access through a preloaded library. Without it libusb would look
        // at the machine's own devices, so the test stops here.
        const char* preload = std::getenv("LD_PRELOAD");
        ASSERT_TRUE(preload != nullptr && std::strstr(preload, "umockdev-preload"))
            << "run under umockdev-wrapper";
        m_bed = umockdev_testbed_new();
        native::install({.usb = native::realUsb()});
    }
    // Drops the fixture's reference to the testbed, so devices from one test do not show up in the
    // next.
    void TearDown() override { g_object_unref(m_bed); }

    // A fatal assertion returns from this helper only; the calling test goes on after it is
    // recorded as failed.
    void add(const Device& d) {
        const std::string text = testkit::usb::deviceRecord(d);
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(m_bed, text.c_str(), &error))
            << (error ? error->message : "");
    }

    // Takes a finished record, for the interface and usblp entries that go with a device already
    // added.
    void addText(const std::string& text) {
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(m_bed, text.c_str(), &error))
            << (error ? error->message : "");
    }

    // Tests name devices without the /sys prefix, while umockdev wants the full sysfs path.
    void remove(const std::string& path) { umockdev_testbed_remove_device(m_bed, ("/sys" + path).c_str()); }

    // Makes room for 256 records, far more than a test here adds, then cuts the vector to the
    // count that zt_list returned.
    std::vector<zt_usb_iface> list() {
        std::vector<zt_usb_iface> records(256);
        records.resize(zt_list(records.data(), 256));
        return records;
    }

    // The root hub is device 1 on its bus and the parent in the paths of the devices below it, so
    // tests add it first. It has one interface of class 9, which adds one record to every listing.
    void addRootHub(int bus, const std::string& path) {
        add({path, bus, 1, 0x1d6b, 0x0002, 9, {{0, 9, {{0x81, 3}}}}, "", "Linux", "xHCI Host"});
    }

    UMockdevTestbed* m_bed = nullptr;
};

// Location comes from the bus and the port path: 1-2 gives 0x01200000 and 1-3.4 gives 0x01340000.
// A device with two interfaces yields two records with the same location and strings, told apart
// by number and class.
TEST_F(EmulatedBus, ListsEveryInterfaceWithItsDeviceAndPackedLocation) {
    addRootHub(1, "/devices/pci0000:00/usb1");
    add({"/devices/pci0000:00/usb1/1-2",
         1,
         3,
         0x0483,
         0x5743,
         0,
         {{0, 7, {kBulkOut, kBulkIn}}},
         "",
         "Xprinter",
         "XP-365B"});
    add({"/devices/pci0000:00/usb1/1-3", 1, 2, 0x05e3, 0x0608, 9, {{0, 9, {{0x81, 3}}}}, "", "", "Hub"});
    add({"/devices/pci0000:00/usb1/1-3/1-3.4",
         1,
         4,
         0x1203,
         0x0230,
         0,
         {{0, 7, {kBulkOut}}, {1, 255, {{0x03, 2}}}},
         "TS0001",
         "TSC",
         "TE200"});

    auto records = list();
    struct Want {
        int vid, pid, cls, num;
        uint32_t location;
        const char *serial, *vendor, *product;
    };
    const std::vector<Want> printers = {
        {0x0483, 0x5743, 7, 0, 0x01200000, "", "Xprinter", "XP-365B"},
        {0x1203, 0x0230, 7, 0, 0x01340000, "TS0001", "TSC", "TE200"},
        {0x1203, 0x0230, 255, 1, 0x01340000, "TS0001", "TSC", "TE200"},
    };
    for (const auto& w : printers) {
        SCOPED_TRACE(testing::Message() << std::hex << w.vid << " " << w.num);
        // Without this flag a missing interface would pass, since the loop would then compare
        // nothing.
        bool found = false;
        for (const auto& r : records) {
            // Records are matched by vendor and interface number, so the test does not depend on
            // the order of the list.
            if (r.vid != w.vid || r.num != w.num) continue;
            found = true;
            EXPECT_EQ(r.pid, w.pid);
            EXPECT_EQ(r.cls, w.cls);
            EXPECT_EQ(r.location, w.location);
            EXPECT_STREQ(r.serial, w.serial);
            EXPECT_STREQ(r.vendor, w.vendor);
            EXPECT_STREQ(r.product, w.product);
        }
        EXPECT_TRUE(found);
    }
    // One each for the root hub, the first printer and the hub, and two for the second printer.
    EXPECT_EQ(records.size(), 5u);  // with the root hub's and the hub's interfaces
}

// The bus has three interfaces, one on the root hub and two on the printer, so room for two must
// cut the list short.
TEST_F(EmulatedBus, CapacityLimitsTheRecords) {
    addRootHub(1, "/devices/pci0000:00/usb1");
    add({"/devices/pci0000:00/usb1/1-2",
         1,
         3,
         0x0483,
         0x5743,
         0,
         {{0, 7, {kBulkOut}}, {1, 7, {kBulkOut}}},
         "",
         "",
         ""});
    std::vector<zt_usb_iface> records(2);
    EXPECT_EQ(zt_list(records.data(), 2), 2);
}

// The printer is listed first and then removed. The write uses the location it had while plugged
// in, so only the removal can explain the failure in the find step.
TEST_F(EmulatedBus, UnpluggedPrinterIsNotFound) {
    const std::string printer = "/devices/pci0000:00/usb1/1-2";
    addRootHub(1, "/devices/pci0000:00/usb1");
    add({printer, 1, 3, 0x0483, 0x5743, 0, {{0, 7, {kBulkOut}}}, "", "", ""});
    ASSERT_EQ(list().size(), 2u);
    remove(printer);
    EXPECT_EQ(list().size(), 1u);

    // The array includes the terminating zero, which sizeof data - 1 leaves out of the job.
    const uint8_t data[] = "PRINT 1\r\n";
    int32_t written = -1;
    char step[64] = {};
    auto status = static_cast<uint32_t>(
        zt_write(0x0483, 0x5743, 0, 0x01200000, data, sizeof data - 1, 1000, &written, step));
    EXPECT_EQ(status, 0xE00002C0u);
    EXPECT_EQ(written, 0);
    EXPECT_STREQ(step, "find");
}

// Not even a root hub is added here, so the expected count is zero.
TEST_F(EmulatedBus, EmptyBusListsNothing) { EXPECT_TRUE(list().empty()); }

// What stands between the agent and an interface, as the kernel shows it in
// sysfs: nothing, usblp with its device file, or a program's usbfs claim.
TEST_F(EmulatedBus, CheckNamesWhatHoldsTheInterface) {
    addRootHub(1, "/devices/pci0000:00/usb1");
    struct Case {
        const char* name;
        int port;
        std::string driver;
        bool lp;
        uint32_t status;
        std::string node;
    };
    const Case cases[] = {
        {"free", 2, "", false, 0, ""},
        {"usblp", 3, "usblp", true, 0xE00002C5u, "/dev/usb/lp0"},
        {"claimed by a program", 4, "usbfs", false, 0xE00002C5u, "/dev/bus/usb/001/004"},
    };
    // Devices pile up in the testbed from case to case with the same vendor and product. Their
    // different ports, and so their locations, decide which one is checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The port number also serves as the device number, which is why port 4 is expected at
        // /dev/bus/usb/001/004.
        Device d{"/devices/pci0000:00/usb1/1-" + std::to_string(c.port),
                 1,
                 c.port,
                 0x0483,
                 0x5743,
                 0,
                 {{0, 7, {kBulkOut}}},
                 "",
                 "",
                 ""};
        add(d);
        // The driver name recorded for the interface is what the check must report back; it is
        // empty for the free one.
        addText(testkit::usb::interfaceRecord(d, 0, c.driver));
        if (c.lp) addText(testkit::usb::usblpRecord(d, 0, "lp0"));
        char node[64] = {}, driver[64] = {};
        // Bus 1 sits in the top byte and the port in bits 20 to 23, so port 3 gives 0x01300000.
        uint32_t location = 0x01000000u | (static_cast<uint32_t>(c.port) << 20);
        auto status = static_cast<uint32_t>(zt_usb_check(0x0483, 0x5743, 0, location, node, driver));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(std::string(driver), c.driver);
        EXPECT_EQ(std::string(node), c.node);
    }
    // No device sits on port 9, so the same vendor and product at this location must not be found.
    // The two buffers are not examined, hence no initial values.
    char node[64], driver[64];
    EXPECT_EQ(static_cast<uint32_t>(zt_usb_check(0x0483, 0x5743, 0, 0x01900000, node, driver)), 0xE00002C0u);
}

}  // namespace
