// Writes the seed inputs of every target into DIR/NAME/ (fuzz/corpus is
// made with it): the binary seeds from the tests' own picture, PDF and
// archive writers, the text seeds as the peers and files send them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tar_writer.h"
#include "tests/render/test_pdf.h"
#include "tests/render/test_pictures.h"

namespace {

namespace fs = std::filesystem;
// Fills a folder tree with small starting inputs, one subfolder per fuzz target. Text seeds are
// spelled out in main, while pictures, PDFs and archives come from writer helpers, so their bytes
// are well formed. Everything goes through seed(), which builds its paths from the shared root, so
// main has to set root before the first call. Running it again overwrites files of the same name
// and leaves other files in place.
fs::path root;

// The contents travel as a std::string with its own length, so zero bytes inside it are written
// too. The temporary stream closes at the end of the statement.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary) << bytes;
}

// Builds the archive on disk and returns its bytes. Both calls use the same path in scratch, which
// works because each result is read into memory before the next call.
std::string releaseArchive(const fs::path& scratch, bool withLink) {
    fs::path path = scratch / "seed.tar.gz";
    auto w = make_release::TarWriter::create(path.string());
    if (!w) std::abort();
    (void)w->addFolder("Tolvane.app");
    (void)w->addFolder("Tolvane.app/Contents");
    (void)w->addFile("Tolvane.app/Contents/Info.plist", "<plist/>\n");
    // Seen from Tolvane.app/Contents, "../.." is the folder that holds Tolvane.app, which gives
    // the reader a link pointing upwards out of the bundle.
    if (withLink) (void)w->addSymlink("Tolvane.app/Contents/up", "../..");
    (void)w->close();
    // Has to follow close(), so that the archive is complete when it is read back.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    root = argv[1];
    using namespace render::testing;

    seed("poll_answer", "job",
         R"({"poll_every":2,"job":{"id":"j-1","printer":"tcp:10.0.0.5:9100","format":"tspl",)"
         R"("data":"U0laRSA1OCBtbSw0MCBtbQ0K","attempt":1},"features":["drop","support"]})");
    seed("poll_answer", "settings",
         R"({"poll_every":5,"settings":{"usb:1203:0230":{"label":{"width":58,"height":40,"gap":2},)"
         R"("dpi":203,"flip":true,"protocol":"zpl"}}})");
    seed("poll_answer", "empty", R"({"job":null,"settings":null,"features":null})");

    seed("state_files", "config",
         "\x00"
         R"({"token":"t0k","server":"https://api.tolvane.ru","baud":9600})");
    seed("state_files", "printer_settings",
         "\x01"
         R"({"tcp:10.0.0.5:9100":{"label":{"width":100,"height":150,"gap":3},"dpi":300}})");
    seed("state_files", "flip",
         "\x02"
         R"({"usb:1203:0230":true})");
    seed("state_files", "drop",
         "\x03"
         R"({"printer":"cups:Xprinter","local":{"cups:Xprinter":{"dpi":203}}})");
    seed("state_files", "appearance",
         "\x04"
         R"({"show":1})");

    // Adding '\0' as a char keeps the zero byte at which the journal target splits its input. The
    // text before it becomes printed.log, the rest prints.jsonl, and the ID looked up is "job-1".
    seed("journal", "both",
         std::string("job-1 2026-12-31T10:00:00Z\njob-2 2026-12-31T10:00:05Z\n") + '\0' +
             R"({"at":"2026-12-31T10:00:00Z","kind":"job","ok":true,"job":"job-1","bytes":120})"
             "\n"
             R"({"at":"2026-12-31T10:00:05Z","kind":"drop","ok":false,"error":"нет бумаги"})"
             "\n");
    // Both halves stop in the middle of a record: the journal's second line has no newline and the
    // history ends inside a JSON string.
    seed("journal", "torn", std::string("job-1 2026-12-31T10:00:00Z\njob-") + '\0' + R"({"at":"2026-)");

    seed("texts", "size", "58x40");
    // This and the next seed bring in a decimal comma, a multiplication sign and Cyrillic letters,
    // all multi-byte in UTF-8 except the comma.
    seed("texts", "size_ru", "58,5 × 40");
    seed("texts", "size_cyr", "100Х150 мм");
    seed("texts", "code", "AB3-7KQ");
    seed("texts", "tcp", "tcp:192.168.1.50:9100");
    seed("texts", "usb", "usb:1203:0230:SN123");
    seed("texts", "lpstat",
         "printer Xprinter is idle.  enabled since Thu 31 Dec 2026\n"
         "device for Xprinter: usb://Xprinter/XP-365B?serial=1\n");
    seed("texts", "request", "request id is Xprinter-42 (1 file(s))\n");

    seed("file_kind", "tspl",
         "SIZE 58 mm, 40 mm\r\nGAP 2 mm, 0 mm\r\nCLS\r\nBITMAP 10,10,2,2,0,\xff\x00\xff\x00\r\nPRINT 1\r\n");
    // 464 by 320 dots is 58 x 40 mm at 203 dpi (58 / 25.4 * 203 = 463.5). The graphic has 4 bytes
    // at 2 per row, so 2 rows.
    seed("file_kind", "zpl", "^XA^PW464^LL320^FO10,10^GFA,4,4,2,FF00FF00^FS^XZ");
    // The zero byte sits at index 9, below the target's limit of 256, so "label.prn" becomes the
    // name and the ZPL the contents.
    seed("file_kind", "named", std::string("label.prn") + '\0' + "^XA^FO0,0^GFA,2,2,1,FFFF^XZ");

    // The buffer sizes must match the dimensions: 4 * 3 grey bytes here, 3 * 2 * 4 = 24 for the
    // RGBA picture below.
    PngSpec gray{.width = 4, .height = 3, .rows = std::vector<uint8_t>(12, 0x80)};
    seed("picture", "gray.png", writePNG(gray));
    PngSpec rgba{
        .width = 3, .height = 2, .colorType = PNG_COLOR_TYPE_RGBA, .rows = std::vector<uint8_t>(24, 0x40)};
    seed("picture", "rgba.png", writePNG(rgba));
    // The rows hold palette indexes: 0 is opaque black, 1 is fully transparent white, laid out as
    // a 2 x 2 checkerboard.
    PngSpec palette{.width = 2,
                    .height = 2,
                    .colorType = PNG_COLOR_TYPE_PALETTE,
                    .rows = {0, 1, 1, 0},
                    .palette = {{0, 0, 0}, {255, 255, 255}},
                    .paletteAlpha = {255, 0}};
    seed("picture", "palette.png", writePNG(palette));
    JpegSpec rgb{.width = 8, .height = 8, .pixels = std::vector<uint8_t>(8 * 8 * 3, 0x20)};
    seed("picture", "rgb.jpg", writeJPEG(rgb));
    // One component must go with the grayscale colour space, which makes 5 * 3 = 15 bytes.
    JpegSpec mono{.width = 5,
                  .height = 3,
                  .components = 1,
                  .inSpace = JCS_GRAYSCALE,
                  .pixels = std::vector<uint8_t>(15, 0xf0)};
    seed("picture", "gray.jpg", writeJPEG(mono));

    seed("pdf", "one.pdf", writePDF({{.content = "0 g 20 10 40 20 re f"}}));
    // Page one is 164 x 113 points, about 58 x 40 mm, turned by 90 degrees; page two is cropped to
    // 80 x 50 points.
    seed("pdf", "two.pdf",
         writePDF({{.mediaBox = "0 0 164 113", .rotate = "90"}, {.cropBox = "10 10 90 60"}}));

    fs::path scratch = fs::temp_directory_path() / "tolvane-seeds";
    fs::create_directories(scratch);
    seed("untar", "bundle.tar.gz", releaseArchive(scratch, false));
    seed("untar", "link.tar.gz", releaseArchive(scratch, true));
    fs::remove_all(scratch);

    seed(
        "manifest", "linux",
        R"({"platform":"linux-amd64","version":"0.8.1","url":"https://api.tolvane.ru/r/0.8.1.tar.gz",)"
        R"("sha256":"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08","size":1048576,"sig":"AAAA"})");
    return 0;
}
