// Test help: USB devices as umockdev records (sysfs attributes, the
// descriptors file and the usbfs node), for tests of the libusb side and of
// the programs that run on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testkit::usb {

struct Endpoint {
    uint8_t address, attributes;
};
struct Interface {
    uint8_t number, cls;
    std::vector<Endpoint> endpoints;
};

inline const Endpoint kBulkOut{0x01, 2}, kBulkIn{0x82, 2};

inline void putLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

// The device descriptor and its one configuration, as sysfs shows them.
inline std::vector<uint8_t> descriptors(uint16_t vid, uint16_t pid, uint8_t deviceClass,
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

inline std::string hex(const std::vector<uint8_t>& bytes) {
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

// The usbfs node of the device, such as "/dev/bus/usb/001/003".
inline std::string usbfsNode(const Device& d) {
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/%03d", d.bus, d.dev);
    return node;
}

// The umockdev record of the device.
inline std::string deviceRecord(const Device& d) {
    const std::string node = usbfsNode(d).substr(5);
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
    return text;
}

// The sysfs folder of the device's interface in its one configuration.
inline std::string interfacePath(const Device& d, int number) {
    auto slash = d.path.rfind('/');
    return d.path + "/" + d.path.substr(slash + 1) + ":1." + std::to_string(number);
}

// The interface as the kernel shows it with a driver bound ("" for none).
inline std::string interfaceRecord(const Device& d, int number, const std::string& driver) {
    std::string text = "P: " + interfacePath(d, number) + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n" +
                       "A: bInterfaceNumber=0" + std::to_string(number) + "\n";
    if (!driver.empty())
        text += "E: DRIVER=" + driver + "\nL: driver=../../../../../../bus/usb/drivers/" + driver + "\n";
    return text;
}

// usblp's device file for the interface, such as /dev/usb/lp0.
inline std::string usblpRecord(const Device& d, int number, const std::string& lp) {
    return "P: " + interfacePath(d, number) + "/usbmisc/" + lp + "\nN: usb/" + lp +
           "\nE: SUBSYSTEM=usbmisc\nE: DEVNAME=/dev/usb/" + lp + "\n";
}

}  // namespace testkit::usb
