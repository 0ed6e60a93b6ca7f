/*
 * Tests the path from millimetres to dots, from picture to label, and from label to packed bits,
 * plus the rounding of points to millimetres. Most pictures are plain fills with a few marked
 * dots, so the expected positions and bytes can be worked out by hand.
 */
#include "render/gray_image.h"

#include <gtest/gtest.h>

#include "render/resolution.h"

namespace render {
namespace {

grayImage filled(int w, int h, uint8_t value) {
    return {w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, value)};
}

uint8_t at(const grayImage& img, int x, int y) { return img.Pix[static_cast<size_t>(y) * img.W + x]; }

TEST(Resolution, DotsFromMillimetres) {
    struct Case {
        int dpi;
        int norm;
        int perMM;
        double mm;
        int dots;
    };
    // Fractions of a dot are cut off: 40.1 mm at 8 dots is 320.8 and gives 320. Resolutions such
    // as 0, 200, 301 and 600 fall back to 203.
    const Case cases[] = {
        {203, 203, 8, 58, 464}, {300, 300, 12, 58, 696}, {203, 203, 8, 40.1, 320}, {300, 300, 12, 40.1, 481},
        {0, 203, 8, 58, 464},   {200, 203, 8, 10, 80},   {600, 203, 8, 100, 800},  {301, 203, 8, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.mm << " mm");
        EXPECT_EQ(normDPI(c.dpi), c.norm);
        EXPECT_EQ(dotsPerMM(c.dpi), c.perMM);
        EXPECT_EQ(labelDots(c.mm, c.dpi), c.dots);
    }
}

// Markers on the picture's first and last kept dot show where it landed.
TEST(FitLabel, CentresSmallPicturesAndCropsLargeOnes) {
    struct Case {
        int W, H;
        int dx, dy;
    };
    // The margin is half the spare room, rounded down: for 101 x 51 it is 363 / 2 = 181 and 269 /
    // 2 = 134. The 470 x 300 picture is cropped across and centred down, so each axis is handled
    // alone.
    const Case cases[] = {
        {464, 320, 0, 0}, {100, 50, 182, 135}, {101, 51, 181, 134}, {500, 400, 0, 0}, {470, 300, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        grayImage picture = filled(c.W, c.H, 200);
        const int lastX = std::min(c.W, 464) - 1, lastY = std::min(c.H, 320) - 1;
        picture.Pix[0] = 0;
        // 100 is below the threshold of 128 and must come out as 0, while the fill of 200 turns
        // white.
        picture.Pix[static_cast<size_t>(lastY) * c.W + lastX] = 100;
        if (c.W > 464) picture.Pix[464] = 0;                             // beyond the right edge: lost
        if (c.H > 320) picture.Pix[static_cast<size_t>(320) * c.W] = 0;  // beyond the bottom: lost

        const grayImage label = fitLabel(picture, 464, 320);
        ASSERT_EQ(label.W, 464);
        ASSERT_EQ(label.H, 320);
        EXPECT_EQ(at(label, c.dx, c.dy), 0);
        EXPECT_EQ(at(label, c.dx + lastX, c.dy + lastY), 0);
        // Exactly two black dots means that no marker from beyond the edges wrapped into the
        // label.
        EXPECT_EQ(std::count(label.Pix.begin(), label.Pix.end(), 0), 2);
        EXPECT_EQ(std::count(label.Pix.begin(), label.Pix.end(), 255), 464 * 320 - 2);
    }
}

TEST(FitLabel, ThresholdsAt128) {
    const grayImage picture{4, 1, {0, 127, 128, 255}};
    const grayImage label = fitLabel(picture, 4, 1);
    EXPECT_EQ(label.Pix, (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(FitLabel, EmptyPictureGivesWhiteLabel) {
    // Width and height are 0 and Pix is empty, so fitLabel must return before it reads a pixel.
    const grayImage label = fitLabel(grayImage{}, 8, 2);
    EXPECT_EQ(label.Pix, std::vector<uint8_t>(16, 255));
}

TEST(PackRows, BothBitSenses) {
    // 100 dots wide: black at 0, 9 and 99; the last 4 bits of each row are fill.
    grayImage img = filled(100, 2, 255);
    // The offset of 100 puts the dots in the second row and leaves the first one white.
    for (int x : {0, 9, 99}) img.Pix[100 + x] = 0;
    struct Case {
        bool onesAreBlack;
        uint8_t white, first, second, last, fill;
    };
    // Dot 9 is bit 1 of byte 1, 0x80 >> 1 = 0x40; dot 99 is bit 3 of byte 12, 0x80 >> 3 = 0x10.
    // With ones as white the same bytes are inverted to 0xBF and 0xEF.
    const Case cases[] = {
        {false, 0xFF, 0x7F, 0xBF, 0xE0 | 0x0F, 0xFF},  // TSPL: 1 = white, fill 1
        {true, 0x00, 0x80, 0x40, 0x10, 0x00},          // ZPL: 1 = black, fill 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onesAreBlack ? "ones are black" : "ones are white");
        const packedRows packed = packRows(img, c.onesAreBlack);
        ASSERT_EQ(packed.bytesPerRow, 13);
        ASSERT_EQ(packed.data.size(), 26u);
        EXPECT_EQ(packed.data[12] & 0x0F, c.fill & 0x0F);
        for (int j = 0; j < 12; ++j) EXPECT_EQ(packed.data[j], c.white) << "row 0 byte " << j;
        EXPECT_EQ(packed.data[13], c.first);
        EXPECT_EQ(packed.data[14], c.second);
        EXPECT_EQ(packed.data[25], c.last);
    }
}

TEST(PackRows, OnlyExactZeroIsBlack) {
    const grayImage img{8, 1, {0, 1, 127, 128, 0, 255, 0, 2}};
    // Zeros at dots 0, 4 and 6 give 10001010, which is 0x8A; the 1 and the 2 stay white.
    EXPECT_EQ(packRows(img, true).data, std::vector<uint8_t>{0x8A});
}

TEST(PackRows, WideRowsUseEveryByte) {
    // Rows long enough for the vector path, with a lone black dot at every column.
    for (int x : {0, 7, 8, 63, 64, 200, 799}) {
        SCOPED_TRACE(x);
        grayImage img = filled(800, 3, 255);
        img.Pix[800 + x] = 0;
        const packedRows packed = packRows(img, true);
        for (size_t i = 0; i < packed.data.size(); ++i) {
            // The dot lies in row 1, which starts at byte 100: x = 799 lands in byte 199 as 0x80
            // >> 7 = 1.
            const uint8_t want = i == static_cast<size_t>(100 + x / 8) ? (0x80 >> (x % 8)) : 0;
            ASSERT_EQ(packed.data[i], want) << "byte " << i;
        }
    }
}

TEST(RoundMM, TenthsOfAMillimetre) {
    struct Case {
        double points, mm;
    };
    const Case cases[] = {{164.41, 58.0}, {113.386, 40.0}, {595, 209.9}, {842, 297.0}, {216, 76.2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // Exact comparison works because roundMM reads its result back from decimal text, giving
        // the same double as the literal.
        EXPECT_EQ(roundMM(c.points), c.mm);
    }
}

}  // namespace
}  // namespace render
