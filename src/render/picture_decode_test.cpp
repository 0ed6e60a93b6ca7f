/*
 * Runs the decoders end to end: a spec is written out as PNG or JPEG bytes, decoded, turned to
 * grey and in places fitted to a label, so a wrong storage kind, stride or alpha rule shows up as
 * a wrong dot. Two tests build a Picture by hand instead, to fix its layout byte by byte. Several
 * failing inputs are good files cut short or given a false size in the header. The memory test
 * reads a fixture from disk and compares the process's peak before and after.
 */
#include "render/picture_decode.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "render/image_to_gray.h"
#include "render/test_pictures.h"

namespace render {
namespace {

using testing::JpegSpec;
using testing::PngSpec;

PngSpec png(int w, int h, int type, int depth, std::vector<uint8_t> rows, std::vector<png_color> palette = {},
            std::vector<uint8_t> paletteAlpha = {}, bool interlaced = false) {
    return {w, h, type, depth, std::move(rows), std::move(palette), std::move(paletteAlpha), interlaced};
}

// A failed decode is recorded without stopping the test, because ASSERT needs a function returning
// void; the caller then goes on with an empty image.
grayImage decodeToGray(const std::string& file) {
    auto picture = decodePicture(file);
    EXPECT_TRUE(picture.has_value()) << (picture ? "" : picture.error().text());
    return picture ? imageToGray(*picture) : grayImage{};
}

// One pixel per case, each file written with the storage its case names.
TEST(PictureDecode, EveryStorageKindToGrey) {
    struct Case {
        const char* name;
        PngSpec spec;
        PixelKind kind;
        uint8_t grey;
    };
    // Expected greys are over white paper: black at alpha 128 gives 255 - 128 = 127. Pure red
    // gives (19595 * 255 + 32768) >> 16 = 76. The 1-bit row 0x7F starts with a clear bit, so its
    // first pixel is black. The palette pixel is index 1, black at alpha 128; reading index 0 by
    // mistake would give 255.
    const Case cases[] = {
        {"RGBA alpha 128 over black", png(1, 1, PNG_COLOR_TYPE_RGBA, 8, {0, 0, 0, 128}), PixelKind::RGBA,
         127},
        {"RGBA alpha 127 over black", png(1, 1, PNG_COLOR_TYPE_RGBA, 8, {0, 0, 0, 127}), PixelKind::RGBA,
         128},
        {"RGBA alpha 0, any colour", png(1, 1, PNG_COLOR_TYPE_RGBA, 8, {12, 200, 7, 0}), PixelKind::RGBA,
         255},
        {"RGB red", png(1, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0}), PixelKind::PremultipliedRGBA, 76},
        {"grey", png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {93}), PixelKind::Gray, 93},
        {"grey 1-bit", png(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0x7F}), PixelKind::Gray, 0},
        {"grey and alpha", png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 128}), PixelKind::GrayAlpha, 127},
        {"16-bit grey", png(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x7F, 0xFF}), PixelKind::Gray16, 127},
        {"16-bit RGBA", png(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0, 0xFF, 0, 0xFF, 0, 0xFF, 0x80, 0x00}),
         PixelKind::RGBA64, 127},
        {"palette with alpha",
         png(1, 1, PNG_COLOR_TYPE_PALETTE, 8, {1}, {{255, 255, 255}, {0, 0, 0}}, {255, 128}),
         PixelKind::Paletted, 127},
        {"interlaced RGBA", png(1, 1, PNG_COLOR_TYPE_RGBA, 8, {0, 0, 255, 255}, {}, {}, true),
         PixelKind::RGBA, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = decodePNG(testing::writePNG(c.spec));
        // Must be an ASSERT, as the lines below dereference the result; it also ends the loop, so
        // later cases do not run.
        ASSERT_TRUE(picture.has_value()) << picture.error().text();
        EXPECT_EQ(picture->kind, c.kind);
        const grayImage grey = imageToGray(*picture);
        ASSERT_EQ(grey.W, c.spec.width);
        EXPECT_EQ(grey.Pix[0], c.grey);
    }
}

TEST(PictureDecode, TransparentPngPrintsNothing) {
    std::vector<uint8_t> rows;
    // The casts wrap each product to a byte, giving varied colours under alpha 0. Colour leaking
    // through would leave some of the 6400 dots below 255.
    for (int i = 0; i < 64 * 64; ++i)
        rows.insert(rows.end(), {uint8_t(i), uint8_t(i * 7), uint8_t(i * 13), 0});
    const grayImage label =
        fitLabel(decodeToGray(testing::writePNG(png(64, 64, PNG_COLOR_TYPE_RGBA, 8, rows))), 80, 80);
    EXPECT_EQ(std::count(label.Pix.begin(), label.Pix.end(), 255), 80 * 80);
}

// A black 16 x 8 block at column 16, row 8 of a white 48 x 24 picture; block
// edges on the 8 x 8 DCT grid keep the decoded values exact enough to threshold.
JpegSpec blockPicture(int components, J_COLOR_SPACE space, std::vector<uint8_t> ink,
                      std::vector<uint8_t> paper) {
    JpegSpec spec{48, 24, components, space, {}};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool inBlock = x >= 16 && x < 32 && y >= 8 && y < 16;
            // Both vectors must hold one byte per component, since they are appended pixel after
            // pixel; a wrong length would shift everything that follows.
            const auto& px = inBlock ? ink : paper;
            spec.pixels.insert(spec.pixels.end(), px.begin(), px.end());
        }
    return spec;
}

TEST(PictureDecode, JpegKindsLandOnTheirDots) {
    struct Case {
        const char* name;
        JpegSpec spec;
        PixelKind kind;
    };
    const Case cases[] = {
        {"colour (YCbCr)", blockPicture(3, JCS_RGB, {0, 0, 0}, {255, 255, 255}), PixelKind::YCbCr},
        {"grey", blockPicture(1, JCS_GRAYSCALE, {0}, {255}), PixelKind::Gray},
        // Adobe-style CMYK, stored inverted: 0 is full ink.
        {"CMYK", blockPicture(4, JCS_CMYK, {255, 255, 255, 0}, {255, 255, 255, 255}), PixelKind::CMYK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = decodeJPEG(testing::writeJPEG(c.spec));
        ASSERT_TRUE(picture.has_value()) << picture.error().text();
        EXPECT_EQ(picture->kind, c.kind);
        // The label has the picture's own size, so each dot can be checked against the pixel at
        // the same place, and the block's edges must fall exactly at columns 16 and 32 and rows 8
        // and 16.
        const grayImage label = fitLabel(imageToGray(*picture), 48, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 48; ++x) {
                const bool inBlock = x >= 16 && x < 32 && y >= 8 && y < 16;
                ASSERT_EQ(label.Pix[y * 48 + x], inBlock ? 0 : 255) << "dot " << x << "," << y;
            }
    }
}

TEST(ImageToGray, BoundsAwayFromTheOrigin) {
    // A 2 x 2 view at (5, 7) of a buffer with 3 spare bytes at the end of each row.
    Picture picture;
    picture.minX = 5;
    picture.minY = 7;
    picture.width = 2;
    picture.height = 2;
    picture.kind = PixelKind::Gray;
    picture.stride = 5;
    // With a stride of 5 the second row starts at index 5, at 30. The view's origin must not be
    // added to the offset: pix already begins at the view's first pixel. A 99 in the result would
    // mean the spare bytes were read.
    picture.pix = {10, 20, 99, 99, 99, 30, 40, 99, 99, 99};
    EXPECT_EQ(imageToGray(picture).Pix, (std::vector<uint8_t>{10, 20, 30, 40}));
    // The same bytes now serve as palette indexes. Only entry 40 is black, so just the last pixel
    // turns 0.
    picture.kind = PixelKind::Paletted;
    picture.palette = std::vector<std::array<uint8_t, 4>>(50, {255, 255, 255, 255});
    picture.palette[40] = {0, 0, 0, 255};
    EXPECT_EQ(imageToGray(picture).Pix, (std::vector<uint8_t>{255, 255, 255, 0}));
}

TEST(ImageToGray, PremultipliedCompositesOverWhite) {
    // Each result is Y + 255 - A: 0 + 127 = 127, 64 + 127 = 191 and 0 + 255 = 255. Treating the
    // colour as not premultiplied would scale the 64 by its alpha again and come out darker than
    // 191.
    Picture picture{0, 0, 3, 1, PixelKind::PremultipliedRGBA, 12, {0, 0, 0, 128, 64, 64, 64, 128, 0, 0, 0, 0},
                    {}};
    EXPECT_EQ(imageToGray(picture).Pix, (std::vector<uint8_t>{127, 191, 255}));
}

// Sets the size in a PNG's header and mends the header's checksum.
std::string withPngSize(std::string bytes, uint32_t w, uint32_t h) {
    // Width and height are big-endian at offsets 16 and 20, after the 8-byte signature and the
    // chunk's length and type: 10,000 is 0x2710, stored as 00 00 27 10.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>(w >> (24 - 8 * i));
        bytes[20 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    // The checksum covers the 4-byte type and 13 data bytes, 17 from offset 12, and is stored
    // right after them at 29. Left stale, it would make libpng reject the header before the size
    // limit is tested.
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return bytes;
}

// Finds the baseline frame marker, which the file must contain, and skips its 2 bytes, the 2-byte
// length and the precision byte. Height comes before width, and there is no checksum to mend.
std::string withJpegSize(std::string jpeg, uint16_t w, uint16_t h) {
    const size_t sof = jpeg.find("\xFF\xC0");
    jpeg[sof + 5] = static_cast<char>(h >> 8);
    jpeg[sof + 6] = static_cast<char>(h);
    jpeg[sof + 7] = static_cast<char>(w >> 8);
    jpeg[sof + 8] = static_cast<char>(w);
    return jpeg;
}

TEST(PictureDecode, BadInputIsAnErrorNotACrash) {
    const std::string file =
        testing::writePNG(png(32, 32, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(1024, 7)));
    const std::string jpeg = testing::writeJPEG(blockPicture(3, JCS_RGB, {0, 0, 0}, {255, 255, 255}));
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // The limit itself is allowed: 10,000 x 5,000 passes the size check and fails later for lack
    // of rows, while 5,001 rows make 50,010,000 dots and are refused. The 8-byte PNG and 3-byte
    // JPEG pass the signature test, so their errors come from the decoders.
    const Case cases[] = {
        {"empty", "", kPictureUnreadable},
        {"not a picture", "hello, printer", kPictureUnreadable},
        {"PNG signature only", file.substr(0, 8), kPictureUnreadable},
        {"PNG cut in its data", file.substr(0, file.size() - 20), kPictureUnreadable},
        {"PNG over 50 million dots", withPngSize(file, 10'000, 5'001), kPictureTooBig},
        {"PNG claiming 50 million dots without them", withPngSize(file, 10'000, 5'000), kPictureUnreadable},
        {"JPEG cut in its data", jpeg.substr(0, jpeg.size() / 2), kPictureUnreadable},
        {"JPEG header only", jpeg.substr(0, 3), kPictureUnreadable},
        {"JPEG over 50 million dots", withJpegSize(jpeg, 10'000, 5'001), kPictureTooBig},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = decodePicture(c.bytes);
        ASSERT_FALSE(picture.has_value());
        EXPECT_EQ(picture.error().text(), c.error);
    }
}

// The peak never falls during the process's life, so a difference shows only growth beyond what
// earlier tests already reached. Linux reports it in kilobytes.
long peakKB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 57 bytes whose text chunk claims 1.9 GB: libpng took all of it before
// finding the file short (found by the picture fuzz target).
TEST(PictureDecode, AChunkClaimingGigabytesTakesNoMemory) {
    std::ifstream in(std::string(TOLVANE_SOURCE_DIR) + "/tests/fixtures/png_text_chunk_past_memory.png",
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // A missing fixture would read as empty, which is also unreadable and takes no memory, so the
    // test would pass without this check.
    ASSERT_EQ(bytes.str().size(), 57u);
    const long before = peakKB();
    auto picture = decodePicture(bytes.str());
    ASSERT_FALSE(picture.has_value());
    EXPECT_EQ(picture.error().text(), kPictureUnreadable);
    // The bound is 64 MB, far below the length the chunk claims.
    EXPECT_LT(peakKB() - before, 64 * 1024) << "KB more at the peak";
}

TEST(PictureDecode, SizeFromTheHeaderAlone) {
    const std::string file =
        testing::writePNG(png(32, 32, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(1024, 7)));
    // The data still holds 32 x 32 pixels, so getting the patched size back proves that no row was
    // consulted.
    auto size = pngSize(withPngSize(file, 10'000, 5'000));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 10'000);
    EXPECT_EQ(size->height, 5'000);
    auto jpeg = jpegSize(testing::writeJPEG(blockPicture(1, JCS_GRAYSCALE, {0}, {255})));
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ(jpeg->width, 48);
    // The signature matches, but two bytes are too few for the header chunk.
    EXPECT_FALSE(pngSize("\x89PNG\r\n\x1a\nxx").has_value());
}

}  // namespace
}  // namespace render
