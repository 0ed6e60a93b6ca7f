// The one in-memory form of everything the agent rasterises itself: one byte
// per printer dot, 0 black, 255 white. Pictures are never scaled: one picture
// pixel is one printer dot. All operations are pure and allocate their result.
#pragma once

#include <cstdint>
#include <vector>

namespace render {

struct grayImage {
    int W = 0;
    int H = 0;
    // Row by row from the top, each row exactly W bytes.
    std::vector<uint8_t> Pix;
};

// ITU-R BT.601 weights in 16-bit fixed point; they sum to 65536, so the
// result is always 0..255.
inline uint8_t luma(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint8_t>((r * 19595 + g * 38470 + b * 7471 + 32768) >> 16);
}

// A w x h label holding only 0 and 255: the picture centred where it is
// smaller, its top-left part kept where it is larger, each axis on its own.
grayImage fitLabel(const grayImage& img, int w, int h);

struct packedRows {
    int bytesPerRow = 0;
    std::vector<uint8_t> data;  // bytesPerRow * H bytes
};

// 1-bit rows, leftmost dot in the most significant bit. Only pixels exactly 0
// are black, so pass the output of fitLabel. Fill bits past W count as white.
packedRows packRows(const grayImage& img, bool onesAreBlack);

// Points to millimetres, rounded to a tenth.
double roundMM(double points);

}  // namespace render
