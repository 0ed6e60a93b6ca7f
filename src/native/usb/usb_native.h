// The libusb side of zt_list and zt_write, split so that the parts that need
// no device (location packing, status mapping, texts, the chunked write) can
// be tested on their own. Native layer only: the core never includes this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "native/bridge.h"

namespace native_usb {

inline constexpr int32_t kChunkBytes = 16384;

// Bus number in the top byte, then one nibble per port from the root down,
// so the same socket always gives the same value. Ports past the sixth hub
// level do not fit and are left out.
uint32_t packLocation(uint8_t bus, const uint8_t* ports, int count);

// A libusb result (0 or LIBUSB_ERROR_*) as a bridge status.
uint32_t statusOf(int libusbResult);

// A USB string descriptor (UTF-16LE after its two header bytes) as UTF-8.
std::string stringDescriptorText(const uint8_t* descriptor, int length);

// Copies text into a 128-byte record field, cut on a character boundary so
// the field always holds valid UTF-8 and its NUL.
void copyField(char (&field)[128], std::string_view text);

// One bulk transfer: returns a libusb result and sets *transferred.
using BulkTransfer = std::function<int(const uint8_t* data, int length, int* transferred)>;

struct WriteOutcome {
    uint32_t status = 0;
    int32_t written = 0;
};

// Sends data in chunks of at most kChunkBytes, counting what each chunk
// delivered; stops at the first failure, clearing a stall before it returns
// so the next job finds the endpoint usable. A chunk that times out after
// taking some bytes is no failure: the rest goes in the next transfer.
WriteOutcome writeChunks(const uint8_t* data, int32_t length, const BulkTransfer& transfer,
                         const std::function<void()>& clearHalt);

}  // namespace native_usb
