// Decoding only the corner a label shows gives the same label as decoding
// the whole picture, in every storage kind, for tall and wide pictures.
#include <gtest/gtest.h>

#include "render/image_to_gray.h"
#include "render/picture_decode.h"
#include "render/test_pictures.h"
#include "render/tspl_writer.h"
#include "render/zpl_writer.h"

namespace render {
namespace {

using testing::JpegSpec;
using testing::PngSpec;

// Noise with a few solid bands, so both detail and edges reach the corner.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps, so a given seed yields the same bytes on every run and
        // platform.
        seed = seed * 1664525u + 1013904223u;
        // Bytes 0 to 996 of every 4985 are zero, which makes the solid bands. The rest take the
        // generator's top byte, because the low bits of such a generator repeat after short
        // cycles.
        out[i] = (i / 997) % 5 == 0 ? 0 : static_cast<uint8_t>(seed >> 24);
    }
    return out;
}

// The file member holds the encoded picture's bytes, not a path.
struct Sample {
    std::string name, file;
};

// Encodes one picture of w × h pixels per format. Pixel data depends only on the format and size,
// so a failure can be reproduced.
std::vector<Sample> samples(int w, int h) {
    const size_t dots = static_cast<size_t>(w) * h;
    auto pngOf = [&](int type, int depth, int channels, bool interlaced = false) {
        PngSpec s;
        s.width = w;
        s.height = h;
        s.colorType = type;
        s.bitDepth = depth;
        s.interlaced = interlaced;
        // Depth / 8 is the bytes per sample: 16-bit RGB needs 3 × 2 = 6 bytes a pixel. The
        // interlaced RGB picture gets the same seed as the plain one, so the two differ only in
        // how they are stored.
        s.rows = noise(dots * channels * (depth / 8), static_cast<uint32_t>(type * 31 + depth));
        if (type == PNG_COLOR_TYPE_PALETTE)
            for (int i = 0; i < 256; ++i)
                s.palette.push_back(
                    {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)});
        return testing::writePNG(s);
    };
    // JPEG loses detail, but the whole and the corner are decoded from the same file, so the loss
    // is equal on both sides of the comparison.
    auto jpegOf = [&](int components, J_COLOR_SPACE space) {
        JpegSpec s;
        s.width = w;
        s.height = h;
        s.components = components;
        s.inSpace = space;
        s.pixels = noise(dots * components, static_cast<uint32_t>(components));
        s.quality = 90;
        return testing::writeJPEG(s);
    };
    return {
        {"png grey", pngOf(PNG_COLOR_TYPE_GRAY, 8, 1)},
        {"png grey 16", pngOf(PNG_COLOR_TYPE_GRAY, 16, 1)},
        {"png grey alpha", pngOf(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2)},
        {"png rgb", pngOf(PNG_COLOR_TYPE_RGB, 8, 3)},
        {"png rgb interlaced", pngOf(PNG_COLOR_TYPE_RGB, 8, 3, true)},
        {"png rgba", pngOf(PNG_COLOR_TYPE_RGB_ALPHA, 8, 4)},
        {"png rgb 16", pngOf(PNG_COLOR_TYPE_RGB, 16, 3)},
        {"png palette", pngOf(PNG_COLOR_TYPE_PALETTE, 8, 1)},
        {"jpeg grey", jpegOf(1, JCS_GRAYSCALE)},
        {"jpeg colour", jpegOf(3, JCS_RGB)},
        {"jpeg cmyk", jpegOf(4, JCS_CMYK)},
    };
}

// With the default corner the whole picture is decoded, which the test uses as its reference.
base::Result<Picture> decode(const std::string& file, pictureCorner corner = {}) {
    return isPNG(file) ? decodePNG(file, corner) : decodeJPEG(file, corner);
}

TEST(PictureCorner, LabelsAreTheWholePicturesInEveryKind) {
    // 58 x 40 mm at 203 dpi is 464 x 320 dots; 30 x 20 mm is narrower than a block row.
    const struct {
        // In order: a tall picture, a wide one, one smaller than its corner both ways, and one
        // larger than a small corner both ways.
        int w, h;
        pictureCorner corner;
    } shapes[] = {
        {480, 1200, {464, 320}}, {1200, 340, {464, 320}}, {300, 200, {464, 320}}, {600, 400, {240, 160}}};
    for (const auto& shape : shapes) {
        for (const auto& sample : samples(shape.w, shape.h)) {
            SCOPED_TRACE(sample.name + " " + std::to_string(shape.w) + "x" + std::to_string(shape.h));
            auto whole = decode(sample.file);
            auto corner = decode(sample.file, shape.corner);
            // Both results are dereferenced from here on, so a failed decode must end the test
            // first.
            ASSERT_TRUE(whole && corner);
            // A corner larger than the picture must not pad it: 300 × 200 with a 464 × 320 corner
            // stays 300 × 200.
            EXPECT_EQ(corner->width, std::min(shape.w, shape.corner.width));
            EXPECT_EQ(corner->height, std::min(shape.h, shape.corner.height));
            // 203 dpi is taken as 8 dots per millimetre, so the label is exactly the corner's
            // size: 464 / 8 = 58 mm and 320 / 8 = 40 mm.
            const double wMm = shape.corner.width / 8.0, hMm = shape.corner.height / 8.0;
            const std::vector<grayImage> all = {imageToGray(*whole)}, part = {imageToGray(*corner)};
            // Whole jobs are compared byte for byte, so one differing dot, or a pixel from beyond
            // the corner that influences the label, fails the test.
            EXPECT_EQ(toTSPL(part, 203, 1, false, wMm, hMm, 2), toTSPL(all, 203, 1, false, wMm, hMm, 2));
            EXPECT_EQ(toZPL(part, 203, 1, true, wMm, hMm), toZPL(all, 203, 1, true, wMm, hMm));
        }
    }
}

}  // namespace
}  // namespace render
