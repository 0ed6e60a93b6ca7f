// The USB area (zt_list, zt_write) on libusb. Each call has its own libusb context, so
// nothing is kept between calls and discovery may enumerate during a write.
#include <libusb.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "base/format.h"
#include "native/usb/usb_area.h"
#include "native/usb/usb_native.h"

namespace native_usb {
namespace {

struct ContextCloser {
    void operator()(libusb_context* c) const { libusb_exit(c); }
};
using Context = std::unique_ptr<libusb_context, ContextCloser>;

struct ConfigFree {
    void operator()(libusb_config_descriptor* c) const { libusb_free_config_descriptor(c); }
};
using Config = std::unique_ptr<libusb_config_descriptor, ConfigFree>;

struct HandleCloser {
    void operator()(libusb_device_handle* h) const { libusb_close(h); }
};
using Handle = std::unique_ptr<libusb_device_handle, HandleCloser>;

Context openContext() {
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != LIBUSB_SUCCESS) return nullptr;
    return Context(ctx);
}

// The active configuration, or the first one of a device not configured yet.
Config configOf(libusb_device* dev) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(dev, &config) == LIBUSB_SUCCESS) return Config(config);
    if (libusb_get_config_descriptor(dev, 0, &config) == LIBUSB_SUCCESS) return Config(config);
    return nullptr;
}

uint32_t locationOf(libusb_device* dev) {
    uint8_t ports[8] = {};
    int count = libusb_get_port_numbers(dev, ports, sizeof ports);
    return packLocation(libusb_get_bus_number(dev), ports, count < 0 ? 0 : count);
}

// The kernel's sysfs name of the device, such as "1-2.4".
std::string sysfsName(libusb_device* dev) {
    uint8_t ports[8] = {};
    int count = libusb_get_port_numbers(dev, ports, sizeof ports);
    if (count <= 0) return "";
    std::string name = std::to_string(libusb_get_bus_number(dev)) + "-";
    for (int i = 0; i < count; ++i) name += (i ? "." : "") + std::to_string(ports[i]);
    return name;
}

std::optional<std::string> readLine(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    return line;
}

// Who holds an interface: its kernel driver and the node that goes with it.
struct Hold {
    std::string node, driver;
};

// The driver bound to the interface's sysfs folder, "" when none is.
std::string interfaceDriver(const std::string& folder) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink(folder + "/driver", ec);
    return ec ? "" : target.filename().string();
}

// usblp's device file for the interface, such as /dev/usb/lp0.
std::string usbmiscNode(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/usbmisc", ec))
        return "/dev/usb/" + entry.path().filename().string();
    return "";
}

void copyText(char* out, const std::string& text) {
    std::strncpy(out, text.c_str(), 63);
    out[63] = 0;
}

std::string deviceString(libusb_device_handle* handle, uint8_t index, uint16_t language) {
    if (index == 0) return "";
    uint8_t buffer[255];
    int n = libusb_get_string_descriptor(handle, index, language, buffer, sizeof buffer);
    return n > 0 ? stringDescriptorText(buffer, n) : "";
}

// The kernel keeps the device's strings in sysfs, readable without opening
// the device: the serial, and so the printer ID, then does not depend on
// whether this user may open it, and idle devices are not woken every minute.
bool stringsFromSysfs(libusb_device* dev, zt_usb_iface& rec) {
    auto name = sysfsName(dev);
    if (name.empty()) return false;
    auto folder = "/sys/bus/usb/devices/" + name + "/";
    if (!readLine(folder + "idVendor")) return false;
    copyField(rec.serial, readLine(folder + "serial").value_or(""));
    copyField(rec.vendor, readLine(folder + "manufacturer").value_or(""));
    copyField(rec.product, readLine(folder + "product").value_or(""));
    return true;
}

void stringsFromDevice(libusb_device* dev, const libusb_device_descriptor& desc, zt_usb_iface& rec) {
    libusb_device_handle* raw = nullptr;
    if (libusb_open(dev, &raw) != LIBUSB_SUCCESS) return;
    Handle handle(raw);
    uint8_t languages[255];
    int n = libusb_get_string_descriptor(raw, 0, 0, languages, sizeof languages);
    if (n < 4) return;
    uint16_t language = languages[2] | (languages[3] << 8);
    copyField(rec.serial, deviceString(raw, desc.iSerialNumber, language));
    copyField(rec.vendor, deviceString(raw, desc.iManufacturer, language));
    copyField(rec.product, deviceString(raw, desc.iProduct, language));
}

// Calls visit(device, record) for every interface of every device, in bus
// order, until it returns false.
template <class Visit>
void enumerate(libusb_context* ctx, Visit visit) {
    libusb_device** devices = nullptr;
    ssize_t count = libusb_get_device_list(ctx, &devices);
    if (count < 0) return;
    bool more = true;
    for (ssize_t i = 0; i < count && more; ++i) {
        libusb_device* dev = devices[i];
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(dev, &desc) != LIBUSB_SUCCESS) continue;
        Config config = configOf(dev);
        if (!config || config->bNumInterfaces == 0) continue;
        zt_usb_iface rec{};
        rec.vid = desc.idVendor;
        rec.pid = desc.idProduct;
        rec.location = locationOf(dev);
        if (!stringsFromSysfs(dev, rec)) stringsFromDevice(dev, desc, rec);
        for (int k = 0; k < config->bNumInterfaces && more; ++k) {
            const libusb_interface& iface = config->interface[k];
            if (iface.num_altsetting < 1) continue;
            rec.cls = iface.altsetting[0].bInterfaceClass;
            rec.num = iface.altsetting[0].bInterfaceNumber;
            more = visit(dev, rec);
        }
    }
    libusb_free_device_list(devices, 1);
}

// The first bulk-OUT endpoint of the interface, or 0 when it has none.
uint8_t bulkOutEndpoint(libusb_device* dev, int32_t num) {
    Config config = configOf(dev);
    if (!config) return 0;
    for (int k = 0; k < config->bNumInterfaces; ++k) {
        const libusb_interface& iface = config->interface[k];
        if (iface.num_altsetting < 1 || iface.altsetting[0].bInterfaceNumber != num) continue;
        const libusb_interface_descriptor& alt = iface.altsetting[0];
        for (int e = 0; e < alt.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& ep = alt.endpoint[e];
            bool out = (ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_OUT;
            bool bulk = (ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK;
            if (out && bulk) return ep.bEndpointAddress;
        }
    }
    return 0;
}

struct Target {
    int32_t vid, pid, num;
    uint32_t location;
};

// The device the four values name, with a reference the caller drops; none
// when it is not connected.
libusb_device* findDevice(libusb_context* ctx, const Target& t) {
    libusb_device* found = nullptr;
    enumerate(ctx, [&](libusb_device* dev, const zt_usb_iface& rec) {
        if (rec.vid != t.vid || rec.pid != t.pid || rec.num != t.num || rec.location != t.location)
            return true;
        found = libusb_ref_device(dev);
        return false;
    });
    return found;
}

struct Outcome {
    uint32_t status = ZT_USB_NO_DEVICE;
    int32_t written = 0;
    const char* step = "find";
};

Outcome writeClaimed(libusb_device_handle* handle, uint8_t endpoint, const uint8_t* data, int32_t length,
                     int32_t timeoutMs) {
    auto transfer = [&](const uint8_t* chunk, int n, int* transferred) {
        return libusb_bulk_transfer(handle, endpoint, const_cast<uint8_t*>(chunk), n, transferred,
                                    static_cast<unsigned>(timeoutMs));
    };
    auto clearHalt = [&] { libusb_clear_halt(handle, endpoint); };
    auto result = writeChunks(data, length, transfer, clearHalt);
    return {result.status, result.written, result.status == 0 ? "" : "write"};
}

Outcome writeTo(libusb_device* dev, const Target& t, const uint8_t* data, int32_t length, int32_t timeoutMs) {
    libusb_device_handle* raw = nullptr;
    int result = libusb_open(dev, &raw);
    if (result != LIBUSB_SUCCESS) return {statusOf(result), 0, "open"};
    Handle handle(raw);
    // usblp holds printer interfaces; libusb hands it back on release.
    libusb_set_auto_detach_kernel_driver(raw, 1);
    result = libusb_claim_interface(raw, t.num);
    if (result != LIBUSB_SUCCESS) return {statusOf(result), 0, "open"};
    Outcome out{ZT_USB_NOT_FOUND, 0, "pipe"};
    if (uint8_t endpoint = bulkOutEndpoint(dev, t.num))
        out = writeClaimed(raw, endpoint, data, length, timeoutMs);
    libusb_release_interface(raw, t.num);
    return out;
}

Outcome writeToTarget(const Target& t, const uint8_t* data, int32_t length, int32_t timeoutMs) {
    Context ctx = openContext();
    if (!ctx) return {};
    libusb_device* found = findDevice(ctx.get(), t);
    if (!found) return {};
    Outcome out = writeTo(found, t, data, length, timeoutMs);
    libusb_unref_device(found);
    return out;
}

std::string usbfsNode(libusb_device* dev) {
    char node[64];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/%03d", libusb_get_bus_number(dev),
                  libusb_get_device_address(dev));
    return node;
}

Hold checkHold(libusb_device* dev, int32_t num) {
    Hold hold;
    auto name = sysfsName(dev);
    Config config = configOf(dev);
    if (name.empty() || !config) return hold;
    auto folder = base::format("/sys/bus/usb/devices/%s:%d.%d", name, config->bConfigurationValue, num);
    hold.driver = interfaceDriver(folder);
    if (hold.driver == "usblp") hold.node = usbmiscNode(folder);
    if (hold.driver == "usbfs") hold.node = usbfsNode(dev);
    return hold;
}

// Opens and claims the interface as a print would, but never detaches a
// kernel driver: that would take the printer away from whoever uses it.
// usblp is one a print detaches by itself, so with it only the open counts.
uint32_t checkOpen(libusb_device* dev, int32_t num, Hold& hold) {
    hold = checkHold(dev, num);
    const bool usblp = hold.driver == "usblp";
    if (!hold.driver.empty() && !usblp) return ZT_USB_EXCLUSIVE_ACCESS;
    libusb_device_handle* raw = nullptr;
    int result = libusb_open(dev, &raw);
    if (result != LIBUSB_SUCCESS) {
        if (result == LIBUSB_ERROR_ACCESS) hold.node = usbfsNode(dev);
        return statusOf(result);
    }
    Handle handle(raw);
    if (usblp) return ZT_USB_EXCLUSIVE_ACCESS;
    result = libusb_claim_interface(raw, num);
    if (result == LIBUSB_SUCCESS) libusb_release_interface(raw, num);
    if (result == LIBUSB_ERROR_BUSY) hold.node = usbfsNode(dev);
    return statusOf(result);
}

int32_t check(int32_t vid, int32_t pid, int32_t num, uint32_t location, char node[64], char driver[64]) {
    Hold hold;
    uint32_t status = ZT_USB_NO_DEVICE;
    if (Context ctx = openContext()) {
        if (libusb_device* dev = findDevice(ctx.get(), {vid, pid, num, location})) {
            status = checkOpen(dev, num, hold);
            libusb_unref_device(dev);
        }
    }
    copyText(node, hold.node);
    copyText(driver, hold.driver);
    return static_cast<int32_t>(status);
}

int32_t list(zt_usb_iface* out, int32_t capacity) {
    if (out == nullptr || capacity <= 0) return 0;
    Context ctx = openContext();
    if (!ctx) return 0;
    int32_t filled = 0;
    enumerate(ctx.get(), [&](libusb_device*, const zt_usb_iface& rec) {
        if (filled < capacity) out[filled++] = rec;
        return true;
    });
    return filled;
}

int32_t write(int32_t vid, int32_t pid, int32_t num, uint32_t location, const uint8_t* data, int32_t len,
              int32_t timeout_ms, int32_t* written, char step[64]) {
    Outcome out{ZT_USB_BAD_ARGUMENT, 0, "write"};
    if (len >= 0 && (data != nullptr || len == 0))
        out = writeToTarget({vid, pid, num, location}, data, len, timeout_ms);
    if (written != nullptr) *written = out.written;
    if (step != nullptr) {
        std::strncpy(step, out.step, 63);
        step[63] = 0;
    }
    return static_cast<int32_t>(out.status);
}

const zt_usb_area kUsb = {.list = list, .write = write, .check = check};

}  // namespace
}  // namespace native_usb

const zt_usb_area* native::realUsb() { return &native_usb::kUsb; }
