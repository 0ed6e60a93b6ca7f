/*
 * Holds the USB helpers that work on plain values, with no device handle. They pack a port path
 * into a number, map libusb results, and turn string descriptors into UTF-8 that fits a record
 * field. writeChunks reaches the endpoint only through the two functions it is given, and reports
 * failures through statusOf.
 */
#include "native/usb/usb_native.h"

#include <libusb.h>

#include <algorithm>
#include <cstring>

#include "base/strings.h"

namespace native_usb {

namespace {

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u < 0xE000; }

}  // namespace

uint32_t packLocation(uint8_t bus, const uint8_t* ports, int count) {
    uint32_t location = static_cast<uint32_t>(bus) << 24;
    // Bus 1 with ports 2 and 4 gives 0x01240000. The sixth port lands at shift 0, so a seventh
    // would need a negative shift.
    for (int i = 0; i < count && i < 6; ++i)
        location |= static_cast<uint32_t>(ports[i] & 0x0F) << (20 - 4 * i);
    return location;
}

uint32_t statusOf(int libusbResult) {
    switch (libusbResult) {
        case LIBUSB_SUCCESS:
            return 0;
        case LIBUSB_ERROR_IO:
            return ZT_USB_IO_ERROR;
        case LIBUSB_ERROR_INVALID_PARAM:
            return ZT_USB_BAD_ARGUMENT;
        case LIBUSB_ERROR_ACCESS:
            return ZT_USB_NOT_PERMITTED;
        case LIBUSB_ERROR_NO_DEVICE:
            return ZT_USB_NO_DEVICE;
        case LIBUSB_ERROR_NOT_FOUND:
            return ZT_USB_NOT_FOUND;
        case LIBUSB_ERROR_BUSY:
            return ZT_USB_EXCLUSIVE_ACCESS;
        case LIBUSB_ERROR_TIMEOUT:
            return ZT_USB_TRANSACTION_TIMEOUT;
        case LIBUSB_ERROR_OVERFLOW:
            return ZT_USB_OVERRUN;
        case LIBUSB_ERROR_PIPE:
            return ZT_USB_PIPE_STALLED;
        case LIBUSB_ERROR_INTERRUPTED:
            return ZT_USB_ABORTED;
        case LIBUSB_ERROR_NO_MEM:
            return ZT_USB_NO_MEMORY;
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return ZT_USB_UNSUPPORTED;
        default:
            return ZT_USB_ERROR;
    }
}

std::string stringDescriptorText(const uint8_t* descriptor, int length) {
    std::string out;
    if (length < 2 || descriptor[1] != LIBUSB_DT_STRING) return out;
    // Trusts neither length alone: the smaller one wins, and an odd last byte is dropped, so 7
    // bytes received of 8 give an end of 6.
    int end = std::min<int>(length, descriptor[0]) & ~1;
    for (int i = 2; i + 1 < end; i += 2) {
        char32_t u = descriptor[i] | (descriptor[i + 1] << 8);
        // The low half must lie wholly before end, or the read would pass the data.
        if (isHighSurrogate(u) && i + 3 < end) {
            char32_t low = descriptor[i + 2] | (descriptor[i + 3] << 8);
            if (isLowSurrogate(low)) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                base::appendRune(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // Half a pair has no valid UTF-8 form, so U+FFFD stands in for it.
        if (isHighSurrogate(u) || isLowSurrogate(u)) u = 0xFFFD;
        // Zero units are left out, as a NUL inside would end the text early in a C field.
        if (u != 0) base::appendRune(out, u);
    }
    return out;
}

void copyField(char (&field)[128], std::string_view text) {
    size_t n = std::min(text.size(), sizeof field - 1);
    // Step back over continuation bytes so no character is cut in half.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    // n is at most 127, so at least one zero byte follows the text, and nothing of the field's old
    // content remains.
    std::memset(field + n, 0, sizeof field - n);
}

WriteOutcome writeChunks(const uint8_t* data, int32_t length, const BulkTransfer& transfer,
                         const std::function<void()>& clearHalt) {
    WriteOutcome out;
    while (out.written < length) {
        // 40000 bytes go out as 16384, 16384 and 7232 when each transfer takes its whole chunk. A
        // length of zero sends nothing and succeeds.
        int chunk = std::min(kChunkBytes, length - out.written);
        int transferred = 0;
        int result = transfer(data + out.written, chunk, &transferred);
        // Counted before the result is looked at, so bytes taken by a failing transfer are
        // reported too. The clamp keeps written from passing length.
        out.written += std::clamp(transferred, 0, chunk);
        // The time-out is a limit on a printer that takes nothing: one that
        // took part of the chunk is slow, not stopped, and gets the rest.
        if (result == LIBUSB_ERROR_TIMEOUT && transferred > 0) continue;
        if (result == LIBUSB_ERROR_PIPE) clearHalt();
        if (result != LIBUSB_SUCCESS) {
            out.status = statusOf(result);
            return out;
        }
        // A transfer that reports success but moves nothing would loop forever.
        if (transferred <= 0) {
            out.status = ZT_USB_IO_ERROR;
            return out;
        }
    }
    return out;
}

}  // namespace native_usb
