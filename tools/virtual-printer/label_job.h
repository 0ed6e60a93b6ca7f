// What a label job carries that a person would want to see: the label size
// and the bitmaps of TSPL "BITMAP" and ZPL "^GFA" commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vprinter {

struct Bitmap {
    int x = 0, y = 0;            // dots from the label's top left corner
    int width = 0, height = 0;   // dots
    std::vector<uint8_t> black;  // width * height, 1 = a black dot
};

struct LabelJob {
    std::string language;                 // "tspl", "zpl" or "raw"
    int labelWidth = 0, labelHeight = 0;  // dots, 0 when the job names no size
    std::vector<Bitmap> bitmaps;
};

// dotsPerMM turns a TSPL SIZE in millimetres into dots (8 at 203 dpi, 12 at 300).
LabelJob parseJob(std::string_view bytes, int dotsPerMM);

}  // namespace vprinter
