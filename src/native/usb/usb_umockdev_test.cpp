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
#include "native/usb/usb_area.h"

namespace {

struct Endpoint {
    uint8_t address, attributes;
};
struct Interface {
    uint8_t number, cls;
    std::vector<Endpoint> endpoints;
};

void putLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

// The device descriptor and its one configuration, as sysfs shows them.
std::vector<uint8_t> descriptors(uint16_t vid, uint16_t pid, uint8_t deviceClass,
                                 const std::vector<Interface>& interfaces) {
    std::vector<uint8_t> out = {18, 1, 0x00, 0x02, deviceClass, 0, 0, 64};
    putLE16(out, vid);
    putLE16(out, pid);
    out.insert(out.end(), {0x00, 0x01, 1, 2, 3, 1});
    std::vector<uint8_t> body;
    for (const auto& i : interfaces) {
        body.insert(body.end(),
                    {9, 4, i.number, 0, static_cast<uint8_t>(i.endpoints.size()), i.cls, 1, 2, 0});
        for (const auto& e : i.endpoints) body.insert(body.end(), {7, 5, e.address, e.attributes, 64, 0, 0});
    }
    out.insert(out.end(), {9, 2});
    putLE16(out, static_cast<uint16_t>(9 + body.size()));
    out.insert(out.end(), {static_cast<uint8_t>(interfaces.size()), 1, 0, 0x80, 50});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char b[3];
    for (auto v : bytes) {
        std::snprintf(b, sizeof b, "%02x", v);
        s += b;
    }
    return s;
}

struct Device {
    std::string path;  // under /devices
    int bus, dev;
    uint16_t vid, pid;
    uint8_t deviceClass;
    std::vector<Interface> interfaces;
    std::string serial, manufacturer, product;
};

class EmulatedBus : public ::testing::Test {
protected:
    void SetUp() override {
        const char* preload = std::getenv("LD_PRELOAD");
        ASSERT_TRUE(preload != nullptr && std::strstr(preload, "umockdev-preload"))
            << "run under umockdev-wrapper";
        m_bed = umockdev_testbed_new();
        native::install({.usb = native::realUsb()});
    }
    void TearDown() override { g_object_unref(m_bed); }

    void add(const Device& d) {
        char node[32];
        std::snprintf(node, sizeof node, "bus/usb/%03d/%03d", d.bus, d.dev);
        char vid[8], pid[8];
        std::snprintf(vid, sizeof vid, "%04x", d.vid);
        std::snprintf(pid, sizeof pid, "%04x", d.pid);
        std::string text = "P: " + d.path + "\nN: " + node + "\nE: DEVNAME=/dev/" + node +
                           "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: BUSNUM=" + std::to_string(d.bus) +
                           "\nE: DEVNUM=" + std::to_string(d.dev) + "\nA: busnum=" + std::to_string(d.bus) +
                           "\nA: devnum=" + std::to_string(d.dev) + "\nA: idVendor=" + vid +
                           "\nA: idProduct=" + pid + "\nA: bConfigurationValue=1\nA: speed=480\n";
        if (!d.serial.empty()) text += "A: serial=" + d.serial + "\n";
        if (!d.manufacturer.empty()) text += "A: manufacturer=" + d.manufacturer + "\n";
        if (!d.product.empty()) text += "A: product=" + d.product + "\n";
        text += "H: descriptors=" + hex(descriptors(d.vid, d.pid, d.deviceClass, d.interfaces)) + "\n";
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(m_bed, text.c_str(), &error))
            << (error ? error->message : "");
    }

    void remove(const std::string& path) { umockdev_testbed_remove_device(m_bed, ("/sys" + path).c_str()); }

    std::vector<zt_usb_iface> list() {
        std::vector<zt_usb_iface> records(256);
        records.resize(zt_list(records.data(), 256));
        return records;
    }

    void addRootHub(int bus, const std::string& path) {
        add({path, bus, 1, 0x1d6b, 0x0002, 9, {{0, 9, {{0x81, 3}}}}, "", "Linux", "xHCI Host"});
    }

    UMockdevTestbed* m_bed = nullptr;
};

const Endpoint kBulkOut{0x01, 2}, kBulkIn{0x82, 2};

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
        bool found = false;
        for (const auto& r : records) {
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
    EXPECT_EQ(records.size(), 5u);  // with the root hub's and the hub's interfaces
}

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

TEST_F(EmulatedBus, UnpluggedPrinterIsNotFound) {
    const std::string printer = "/devices/pci0000:00/usb1/1-2";
    addRootHub(1, "/devices/pci0000:00/usb1");
    add({printer, 1, 3, 0x0483, 0x5743, 0, {{0, 7, {kBulkOut}}}, "", "", ""});
    ASSERT_EQ(list().size(), 2u);
    remove(printer);
    EXPECT_EQ(list().size(), 1u);

    const uint8_t data[] = "PRINT 1\r\n";
    int32_t written = -1;
    char step[64] = {};
    auto status = static_cast<uint32_t>(
        zt_write(0x0483, 0x5743, 0, 0x01200000, data, sizeof data - 1, 1000, &written, step));
    EXPECT_EQ(status, 0xE00002C0u);
    EXPECT_EQ(written, 0);
    EXPECT_STREQ(step, "find");
}

TEST_F(EmulatedBus, EmptyBusListsNothing) { EXPECT_TRUE(list().empty()); }

}  // namespace
