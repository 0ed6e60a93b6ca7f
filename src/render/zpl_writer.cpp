/*
 * Writes each picture as its own ZPL block, so size, orientation and copies are repeated per label
 * instead of standing in a job header. toZPL converts millimetres to dots and passes one buffer
 * through zplLabel, which packs the picture and appends its bits as hex text.
 */
#include "render/zpl_writer.h"

#include "base/format.h"
#include "render/label_pack.h"
#include "render/resolution.h"

namespace render {
namespace {

// Arithmetic rather than a table lookup, so that the compiler vectorises it:
// the bytes are gathered 16 at a time instead of one load each.
inline char hexDigit(uint8_t v) { return static_cast<char>(v + '0' + (v > 9 ? 'A' - '0' - 10 : 0)); }

// The two buffers must not overlap, and dst needs room for 2 * n characters.
void hexInto(char* __restrict dst, const uint8_t* __restrict src, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // For 0xA5 the high half gives 10 + 48 + 7 = 65, 'A', and the low half gives '5'.
        dst[2 * i] = hexDigit(src[i] >> 4);
        dst[2 * i + 1] = hexDigit(src[i] & 15);
    }
}

}  // namespace

void appendHex(std::string& out, const std::vector<uint8_t>& bytes) {
    const size_t start = out.size();
    out.resize(start + bytes.size() * 2);
    hexInto(out.data() + start, bytes.data(), bytes.size());
}

void zplLabel(std::string& out, const grayImage& picture, int widthDots, int heightDots, int copies,
              bool flip) {
    const packedRows packed = packFitted(picture, widthDots, heightDots, true);
    // The field's counts are in bytes, not hex digits: 16 bytes are announced as 16 though 32
    // digits follow.
    const size_t total = packed.data.size();
    out += base::format("^XA%s^PW%d^LL%d^FO0,0^GFA,%d,%d,%d,", flip ? "^POI" : "", widthDots, heightDots,
                        total, total, packed.bytesPerRow);
    appendHex(out, packed.data);
    out += base::format("^FS^PQ%d^XZ", copies);
}

std::string toZPL(const std::vector<grayImage>& pictures, int dpi, int copies, bool flip, double widthMm,
                  double heightMm) {
    const int w = labelDots(widthMm, dpi), h = labelDots(heightMm, dpi);
    std::string out;
    out.reserve(pictures.size() * (static_cast<size_t>((w + 7) / 8) * h * 2 + 96));
    for (const auto& picture : pictures) zplLabel(out, picture, w, h, copies, flip);
    return out;
}

}  // namespace render
