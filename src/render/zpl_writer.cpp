#include "render/zpl_writer.h"

#include <cstring>

#include "base/format.h"
#include "render/label_pack.h"
#include "render/resolution.h"

namespace render {
namespace {

// Two digits per byte from one table, so the loop is one load and one store.
struct hexTable {
    char pairs[256][2];
    constexpr hexTable() : pairs() {
        const char* digits = "0123456789ABCDEF";
        for (int i = 0; i < 256; ++i) {
            pairs[i][0] = digits[i >> 4];
            pairs[i][1] = digits[i & 15];
        }
    }
};
constexpr hexTable kHex;

}  // namespace

void appendHex(std::string& out, const std::vector<uint8_t>& bytes) {
    const size_t start = out.size();
    out.resize(start + bytes.size() * 2);
    char* dst = out.data() + start;
    for (size_t i = 0; i < bytes.size(); ++i) std::memcpy(dst + 2 * i, kHex.pairs[bytes[i]], 2);
}

void zplLabel(std::string& out, const grayImage& picture, int widthDots, int heightDots, int copies, bool flip) {
    const packedRows packed = packFitted(picture, widthDots, heightDots, true);
    const size_t total = packed.data.size();
    out += base::format("^XA%s^PW%d^LL%d^FO0,0^GFA,%d,%d,%d,", flip ? "^POI" : "", widthDots, heightDots, total,
                        total, packed.bytesPerRow);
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
