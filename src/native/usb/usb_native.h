// The libusb side of zt_list and zt_write, split so that the parts that need
// no device (location packing, status mapping, texts, the chunked write) can
// be tested on their own. Native layer only: the core never includes this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace native_usb {

// Status values of the bridge; the core's error texts are keyed on them.
inline constexpr int32_t kStatusError = static_cast<int32_t>(0xE00002BC);
inline constexpr int32_t kStatusNoMemory = static_cast<int32_t>(0xE00002BD);
inline constexpr int32_t kStatusNoDevice = static_cast<int32_t>(0xE00002C0);
inline constexpr int32_t kStatusBadArgument = static_cast<int32_t>(0xE00002C2);
inline constexpr int32_t kStatusExclusiveAccess = static_cast<int32_t>(0xE00002C5);
inline constexpr int32_t kStatusUnsupported = static_cast<int32_t>(0xE00002C7);
inline constexpr int32_t kStatusIOError = static_cast<int32_t>(0xE00002CA);
inline constexpr int32_t kStatusNotPermitted = static_cast<int32_t>(0xE00002E2);
inline constexpr int32_t kStatusOverrun = static_cast<int32_t>(0xE00002E8);
inline constexpr int32_t kStatusAborted = static_cast<int32_t>(0xE00002EB);
inline constexpr int32_t kStatusNotFound = static_cast<int32_t>(0xE00002F0);
inline constexpr int32_t kStatusPipeStalled = static_cast<int32_t>(0xE000404F);
inline constexpr int32_t kStatusTimeout = static_cast<int32_t>(0xE0004051);

inline constexpr int32_t kChunkBytes = 16384;

// Bus number in the top byte, then one nibble per port from the root down,
// so the same socket always gives the same value. Ports past the sixth hub
// level do not fit and are left out.
uint32_t packLocation(uint8_t bus, const uint8_t* ports, int count);

// A libusb result (0 or LIBUSB_ERROR_*) as a bridge status.
int32_t statusOf(int libusbResult);

// A USB string descriptor (UTF-16LE after its two header bytes) as UTF-8.
std::string stringDescriptorText(const uint8_t* descriptor, int length);

// Copies text into a 128-byte record field, cut on a character boundary so
// the field always holds valid UTF-8 and its NUL.
void copyField(char (&field)[128], std::string_view text);

// One bulk transfer: returns a libusb result and sets *transferred.
using BulkTransfer = std::function<int(const uint8_t* data, int length, int* transferred)>;

struct WriteOutcome {
    int32_t status = 0;
    int32_t written = 0;
};

// Sends data in chunks of at most kChunkBytes, counting what each chunk
// delivered; stops at the first failure, clearing a stall before it returns
// so the next job finds the endpoint usable. A chunk that times out after
// taking some bytes is no failure: the rest goes in the next transfer.
WriteOutcome writeChunks(const uint8_t* data, int32_t length, const BulkTransfer& transfer,
                         const std::function<void()>& clearHalt);

}  // namespace native_usb
