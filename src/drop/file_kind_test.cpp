/*
 * Checks that content decides a file's kind before its extension does, and that the language
 * mismatch text names the right language in each place. Small pictures and a PDF are generated for
 * the purpose; the printer files are short literals.
 */
#include "drop/file_kind.h"

#include <gtest/gtest.h>

#include "render/test_pdf.h"
#include "render/test_pictures.h"

namespace drop {
namespace {

std::string smallPNG() {
    render::testing::PngSpec spec;
    spec.width = spec.height = 2;
    spec.rows.assign(4, 0);
    return render::testing::writePNG(spec);
}

std::string smallJPEG() {
    render::testing::JpegSpec spec;
    spec.width = spec.height = 8;
    // Three bytes for each of the 8 by 8 pixels, 192 in all.
    spec.pixels.assign(8 * 8 * 3, 128);
    return render::testing::writeJPEG(spec);
}

TEST(DetectKind, DecidesByContentThenByExtension) {
    // Serves three cases: whole, after a line of junk, and cut to its first 40 bytes.
    const std::string pdf = render::testing::writePDF({{}});
    // The name often contradicts the bytes to show which one decides. The case that begins with
    // NULs passes a length of 5, since a plain literal would end at its first NUL. The TEXT case
    // stays "unknown" because only the first word is tried as a keyword, so the PRINT on its
    // second line does not count.
    const struct {
        const char* what;
        std::string name, bytes, want;
    } cases[] = {
        {"png", "a.png", smallPNG(), "png"},
        {"jpeg", "a.jpg", smallJPEG(), "jpeg"},
        {"pdf", "a.pdf", pdf, "pdf"},
        {"pdf mark after junk", "a.bin", "junk\n" + pdf, "pdf"},
        {"truncated pdf", "a.pdf", pdf.substr(0, 40), "pdf"},
        {"png renamed .pdf", "a.pdf", smallPNG(), "png"},
        {"tspl after blank lines", "a.txt", "\r\n\r\nSIZE 58 mm, 40 mm\r\nCLS\r\nPRINT 1\r\n", "tspl"},
        {"tspl in lower case", "a", "size 58 mm, 40 mm\nprint 1\n", "tspl"},
        {"tspl keyword before a comma", "a", "GAP,2 mm", "tspl"},
        {"tspl TEXT is not by content", "label.prn", "TEXT 10,10,\"3\",0,1,1,\"x\"\r\nPRINT 1\r\n",
         "unknown"},
        {"zpl", "a.zpl", "^XA^FO10,10^FDx^FS^XZ", "zpl"},
        {"zpl with byte order mark", "a", "\xEF\xBB\xBF^XA^XZ", "zpl"},
        {"zpl after comment lines", "a", "^FX label\n^FX second\n^XA^XZ", "zpl"},
        {"zpl after NULs and blanks", "a", std::string("\0\0 \t\n", 5) + "^xa^xz", "zpl"},
        {"zpl CT~~CD", "a", "CT~~CD,~CC^~CT~\n^XA^XZ", "zpl"},
        {"tilde without ^XA", "a.txt", "~JA", "unknown"},
        {"text", "notes.txt", "hello, world", "unknown"},
        {"empty", "empty", "", "unknown"},
        {"text named .png", "photo.png", "not a picture", "png"},
        {"upper-case extension", "label.PDF", "no mark here", "pdf"},
        {"jpeg extension", "x.JPEG", "", "jpeg"},
        {"no extension", "README", "plain words", "unknown"},
        {"dot only in a folder", "dir.pdf/label", "plain words", "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(detectKind(c.name, c.bytes), c.want);
    }
}

TEST(LangMismatch, NamesTheFileLanguageTwice) {
    // The file's language fills the first and last places, so swapped arguments would show up
    // here.
    EXPECT_EQ(
        langMismatch("ZPL", "TSPL").text(),
        "Это файл для принтера ZPL, а принтер печатает TSPL. Если ваш принтер понимает ZPL, нажмите «Помочь "
        "с печатью» в окне Tolvane: переключим.");
}

}  // namespace
}  // namespace drop
