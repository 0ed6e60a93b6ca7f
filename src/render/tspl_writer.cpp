/*
 * Builds TSPL jobs as one byte string. toTSPL turns millimetres into dots, writes a single header
 * and lets tsplLabel append a block for each picture to the same buffer. testLabel stands apart
 * and formats its whole job at once, without a bitmap.
 */
#include "render/tspl_writer.h"

#include <algorithm>

#include "base/format.h"
#include "render/label_pack.h"
#include "render/resolution.h"

namespace render {

std::string pyG(double mm) { return base::format("%.6g", mm); }

std::string tsplHead(double widthMm, double heightMm, double gapMm, bool flip) {
    std::string out = "SIZE " + pyG(widthMm) + " mm," + pyG(heightMm) + " mm\r\n";
    out += "GAP " + pyG(gapMm) + " mm,0 mm\r\n";
    out += flip ? "DIRECTION 0\r\n" : "DIRECTION 1\r\n";
    out += "REFERENCE 0,0\r\n";
    return out;
}

void tsplLabel(std::string& out, const grayImage& picture, int widthDots, int heightDots, int copies) {
    // False asks for set bits as white dots; the ZPL writer passes true for the opposite.
    const packedRows packed = packFitted(picture, widthDots, heightDots, false);
    out += "CLS\r\n";
    out += base::format("BITMAP 0,0,%d,%d,0,", packed.bytesPerRow, std::max(heightDots, 0));
    // Appended with an explicit length, because the bitmap is binary and a zero byte would end a C
    // string.
    out.append(reinterpret_cast<const char*>(packed.data.data()), packed.data.size());
    out += base::format("\r\nPRINT 1,%d\r\n", copies);
}

std::string toTSPL(const std::vector<grayImage>& pictures, int dpi, int copies, bool flip, double widthMm,
                   double heightMm, double gapMm) {
    const int w = labelDots(widthMm, dpi), h = labelDots(heightMm, dpi);
    std::string out = tsplHead(widthMm, heightMm, gapMm, flip);
    // Rows round up to whole bytes: 58.5 mm at 203 dpi is 468 dots, so 59 bytes.
    out.reserve(out.size() + pictures.size() * (static_cast<size_t>((w + 7) / 8) * h + 64));
    for (const auto& picture : pictures) tsplLabel(out, picture, w, h, copies);
    return out;
}

std::string testLabel(std::string_view title, double widthMm, double heightMm, double gapMm) {
    if (gapMm == 0) gapMm = 2;
    std::string safeTitle(title);
    // A double quote would end the TEXT string early.
    std::replace(safeTitle.begin(), safeTitle.end(), '"', '\'');
    // Starting at dot 24, the bar also ends 24 dots before the right edge: 58 mm gives 464 - 48 =
    // 416.
    const int bar = static_cast<int>(widthMm * 8) - 48;
    return base::format(
        "SIZE %g mm,%g mm\r\nGAP %g mm,0 mm\r\nDIRECTION 1\r\nCLS\r\nTEXT 24,24,\"3\",0,1,1,\"%s\"\r\n"
        "TEXT 24,64,\"2\",0,1,1,\"%gx%g mm\"\r\nBAR 24,100,%d,3\r\nPRINT 1,1\r\n",
        widthMm, heightMm, gapMm, safeTitle, widthMm, heightMm, bar);
}

}  // namespace render
