/*
 * Checks the USB helpers at two levels. The pure functions, which pack locations, map statuses,
 * decode descriptors and copy fields, run over tables of input and expected output. The chunked
 * writer runs against a scripted Endpoint, so partial transfers, timeouts and stalls can be staged
 * without a device. The bridge tests install the real USB module through the seam before calling
 * the exported functions, and they must pass whatever is plugged in.
 */
#include "native/usb/usb_native.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <cstring>
#include <vector>

#include "native/seam.h"
#include "native/usb/usb_area.h"

namespace native_usb {
namespace {

// The bus number fills the top byte and each port takes the next four bits down, starting at bit
// 20; unused nibbles stay 0. Bus 3 with ports 2 and 1 gives 0x03000000 + 0x00200000 + 0x00010000 =
// 0x03210000. Six ports fill the word, so devices that differ only at the seventh level share a
// location.
TEST(PackLocation, BusOnTopThenOneNibblePerPort) {
    struct Case {
        uint8_t bus;
        std::vector<uint8_t> ports;
        uint32_t location;
    };
    const Case cases[] = {
        {1, {}, 0x01000000},
        {1, {2}, 0x01200000},
        {3, {2, 1}, 0x03210000},
        {0x14, {1, 4, 3}, 0x14143000},
        {2, {1, 2, 3, 4, 5, 6}, 0x02123456},
        {2, {1, 2, 3, 4, 5, 6, 7}, 0x02123456},  // seventh level does not fit
        {255, {15}, 0xFFF00000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.location);
        // The row without ports passes a count of 0 with a data pointer that may be null, so the
        // array must not be read then.
        EXPECT_EQ(packLocation(c.bus, c.ports.data(), static_cast<int>(c.ports.size())), c.location);
    }
}

// A result that is no libusb code, such as -77, must give the same status as LIBUSB_ERROR_OTHER.
TEST(StatusOf, MapsEveryLibusbResult) {
    struct Case {
        int result;
        uint32_t status;
    };
    const Case cases[] = {
        {LIBUSB_SUCCESS, 0},
        {LIBUSB_ERROR_IO, 0xE00002CA},
        {LIBUSB_ERROR_INVALID_PARAM, 0xE00002C2},
        {LIBUSB_ERROR_ACCESS, 0xE00002E2},
        {LIBUSB_ERROR_NO_DEVICE, 0xE00002C0},
        {LIBUSB_ERROR_NOT_FOUND, 0xE00002F0},
        {LIBUSB_ERROR_BUSY, 0xE00002C5},
        {LIBUSB_ERROR_TIMEOUT, 0xE0004051},
        {LIBUSB_ERROR_OVERFLOW, 0xE00002E8},
        {LIBUSB_ERROR_PIPE, 0xE000404F},
        {LIBUSB_ERROR_INTERRUPTED, 0xE00002EB},
        {LIBUSB_ERROR_NO_MEM, 0xE00002BD},
        {LIBUSB_ERROR_NOT_SUPPORTED, 0xE00002C7},
        {LIBUSB_ERROR_OTHER, 0xE00002BC},
        {-77, 0xE00002BC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // The error statuses have the top bit set, so both sides are compared as uint32_t.
        EXPECT_EQ(static_cast<uint32_t>(statusOf(c.result)), c.status);
    }
}

// The first byte is the descriptor's length in bytes, the second its type (3 for a string), and
// little-endian UTF-16 follows. Length 8 therefore means (8 - 2) / 2 = 3 units. The row that
// claims 10 bytes holds only 6, and decoding must stop at the shorter of the two. A surrogate
// without its partner becomes U+FFFD.
TEST(StringDescriptorText, DecodesUtf16) {
    struct Case {
        std::vector<uint8_t> descriptor;
        const char* text;
    };
    const Case cases[] = {
        {{8, 3, 'X', 0, 'P', 0, '-', 0}, "XP-"},
        {{6, 3, 0x1F, 0x04, 0x40, 0x04}, "Пр"},
        {{6, 3, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},  // surrogate pair
        {{4, 3, 0x3D, 0xD8}, "\xEF\xBF\xBD"},                  // lone surrogate
        {{10, 3, 'A', 0, 'B', 0}, "AB"},                       // length beyond the bytes read
        {{6, 2, 'A', 0, 'B', 0}, ""},                          // not a string descriptor
        {{2, 3}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stringDescriptorText(c.descriptor.data(), static_cast<int>(c.descriptor.size())), c.text);
    }
}

TEST(CopyField, CutsOnACharacterBoundary) {
    char field[128];
    // Filling the field with non-zero bytes makes the first comparison pass only if copyField
    // writes the terminator itself.
    std::memset(field, 'x', sizeof field);
    copyField(field, "SN-1");
    EXPECT_STREQ(field, "SN-1");

    std::string cyrillic;
    for (int i = 0; i < 70; ++i) cyrillic += "Ж";  // 140 bytes
    copyField(field, cyrillic);
    // 127 bytes are free beside the terminator, and each letter takes two. 63 letters make 126
    // bytes; half of the 64th would fit, but would leave broken UTF-8.
    EXPECT_EQ(std::strlen(field), 126u);
    EXPECT_EQ(std::string(field), cyrillic.substr(0, 126));

    copyField(field, std::string(200, 'a'));
    EXPECT_EQ(std::strlen(field), 127u);
}

// A bulk endpoint stand-in: takes whole chunks until told otherwise.
struct Endpoint {
    // The lengths asked for, not the bytes accepted. The size before a call is also that
    // transfer's index.
    std::vector<int> chunks;
    // The accepted bytes in order; they equal the input only if each new transfer starts where the
    // last one stopped.
    std::vector<uint8_t> received;
    int halts = 0;
    // Scripts one transfer: it may lower *transferred, which already holds the full length, and
    // returns a libusb result. When empty, each transfer succeeds whole.
    std::function<int(int index, int length, int* transferred)> answer;

    WriteOutcome write(const std::vector<uint8_t>& data) {
        auto transfer = [&](const uint8_t* chunk, int length, int* transferred) {
            int index = static_cast<int>(chunks.size());
            chunks.push_back(length);
            *transferred = length;
            int result = answer ? answer(index, length, transferred) : LIBUSB_SUCCESS;
            // Accepted bytes are recorded even when the result is an error, since a transfer that
            // times out can still have delivered a part.
            received.insert(received.end(), chunk, chunk + *transferred);
            return result;
        };
        return writeChunks(data.data(), static_cast<int32_t>(data.size()), transfer, [&] { ++halts; });
    }
};

// Since 7 is odd, the values repeat only after 256 bytes. A resend from an offset that is wrong by
// anything but a multiple of 256 shows up in the content.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 7);
    return data;
}

// 40000 = 16384 + 16384 + 7232, so the last chunk carries the remainder.
TEST(WriteChunks, ArrivesWholeInChunksOfAtMost16384) {
    Endpoint ep;
    auto data = pattern(40000);
    auto out = ep.write(data);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.written, 40000);
    EXPECT_EQ(ep.chunks, (std::vector<int>{16384, 16384, 7232}));
    EXPECT_EQ(ep.received, data);
    EXPECT_EQ(ep.halts, 0);
}

// The first transfer takes 100 bytes. The second starts at offset 100 and again asks for a full
// 16384, which leaves 20000 - 100 - 16384 = 3516 for the third.
TEST(WriteChunks, ShortChunkIsResentFromWhereItStopped) {
    Endpoint ep;
    ep.answer = [](int index, int, int* transferred) -> int {
        if (index == 0) *transferred = 100;
        return LIBUSB_SUCCESS;
    };
    auto data = pattern(20000);
    auto out = ep.write(data);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(ep.chunks, (std::vector<int>{16384, 16384, 3516}));
    EXPECT_EQ(ep.received, data);
}

// A timeout that moved bytes counts as progress and must not end the write. 20000 bytes at 1000 a
// time need 20 transfers; the last asks for exactly 1000 and succeeds.
TEST(WriteChunks, SlowPrinterTakingPartOfEachChunkFinishes) {
    Endpoint ep;
    // Every transfer times out having taken 1,000 bytes: slow, never idle.
    ep.answer = [](int, int n, int* transferred) -> int {
        *transferred = std::min(n, 1000);
        return n > 1000 ? LIBUSB_ERROR_TIMEOUT : LIBUSB_SUCCESS;
    };
    auto data = pattern(20000);
    auto out = ep.write(data);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.written, 20000);
    EXPECT_EQ(ep.chunks.size(), 20u);
    EXPECT_EQ(ep.received, data);
}

// The first timeout moved 512 bytes and is forgiven, the second moved none and ends the write. The
// 512 bytes already taken must still be reported.
TEST(WriteChunks, IdleAfterProgressStillFails) {
    Endpoint ep;
    ep.answer = [](int index, int, int* transferred) -> int {
        *transferred = index == 0 ? 512 : 0;
        return LIBUSB_ERROR_TIMEOUT;
    };
    auto out = ep.write(pattern(50000));
    EXPECT_EQ(static_cast<uint32_t>(out.status), 0xE0004051);
    EXPECT_EQ(out.written, 512);
    EXPECT_EQ(ep.chunks.size(), 2u);
}

// Transfers before failAt succeed whole, so written is failAt * 16384 plus what the failing one
// accepted, here 0. A success that moves nothing has to become an error, because repeating it
// would never finish. Only the stall calls the halt callback.
TEST(WriteChunks, StopsAtTheFirstFailure) {
    struct Case {
        const char* name;
        int failAt, accepted, result;
        uint32_t status;
        int32_t written;
        int halts;
    };
    const Case cases[] = {
        {"printer stops after the first chunk", 1, 0, LIBUSB_ERROR_TIMEOUT, 0xE0004051, 16384, 0},
        {"stall is cleared", 0, 0, LIBUSB_ERROR_PIPE, 0xE000404F, 0, 1},
        {"device disappears", 2, 0, LIBUSB_ERROR_NO_DEVICE, 0xE00002C0, 32768, 0},
        {"success that moves nothing", 1, 0, LIBUSB_SUCCESS, 0xE00002CA, 16384, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Endpoint ep;
        ep.answer = [&](int index, int, int* transferred) -> int {
            if (index != c.failAt) return LIBUSB_SUCCESS;
            *transferred = c.accepted;
            return c.result;
        };
        auto out = ep.write(pattern(50000));
        EXPECT_EQ(static_cast<uint32_t>(out.status), c.status);
        EXPECT_EQ(out.written, c.written);
        EXPECT_EQ(ep.halts, c.halts);
        // One transfer more than the successful ones shows that the failed one was not retried.
        EXPECT_EQ(ep.chunks.size(), static_cast<size_t>(c.failAt + 1));
    }
}

TEST(Bridge, UnknownPrinterIsNotFound) {
    // Holds with or without a USB bus: no device has this vendor and location.
    const uint8_t data[] = {'x'};
    // Both outputs start with values the call must replace, so the checks below prove that they
    // are written on failure too.
    int32_t written = -1;
    char step[64] = "untouched";
    native::install({.usb = native::realUsb()});
    int32_t status = zt_write(0xFFFF, 0xFFFF, 0, 0xFFFFFFFF, data, 1, 1000, &written, step);
    EXPECT_EQ(static_cast<uint32_t>(status), 0xE00002C0);
    EXPECT_EQ(written, 0);
    EXPECT_STREQ(step, "find");
}

TEST(Bridge, ListingNeverOverfillsAndRefusesNoRoom) {
    native::install({.usb = native::realUsb()});
    std::vector<zt_usb_iface> records(4);
    int32_t n = zt_list(records.data(), 4);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 4);
    // No room and no buffer both count as zero records, not as an error status.
    EXPECT_EQ(zt_list(records.data(), 0), 0);
    EXPECT_EQ(zt_list(nullptr, 4), 0);
}

}  // namespace
}  // namespace native_usb
