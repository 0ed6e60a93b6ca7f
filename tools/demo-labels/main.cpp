// demo-labels DIR: writes demo.tspl and demo.zpl, a 58×40 mm label at
// 203 dpi drawn as a bitmap (frame, bars, a check field), for the demo and
// for trying a printer without a PDF at hand.
#include <cstdio>
#include <string>

#include "base/files.h"
#include "render/gray_image.h"
#include "render/tspl_writer.h"
#include "render/zpl_writer.h"

namespace {

constexpr double kWidthMm = 58, kHeightMm = 40, kGapMm = 2;
constexpr int kDpi = 203;

// 464 × 320 dots: a 6-dot frame, bars of varying width like a barcode and a
// checker field, so a preview shows at once whether rows and bits line up.
render::grayImage demoPicture() {
    render::grayImage img;
    img.W = 464;
    img.H = 320;
    img.Pix.assign(static_cast<size_t>(img.W) * img.H, 255);
    auto black = [&](int x, int y) { img.Pix[static_cast<size_t>(y) * img.W + x] = 0; };
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x) {
            bool frame = x < 6 || y < 6 || x >= img.W - 6 || y >= img.H - 6;
            bool bars = y >= 40 && y < 160 && x >= 40 && x < 424 && ((x - 40) / ((x / 37) % 3 + 2)) % 2 == 0;
            bool checker = y >= 200 && y < 280 && x >= 40 && x < 424 && ((x / 20) + (y / 20)) % 2 == 0;
            if (frame || bars || checker) black(x, y);
        }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: demo-labels DIR\n", stderr);
        return 2;
    }
    std::string dir = argv[1];
    std::vector<render::grayImage> pages{demoPicture()};
    std::string tspl = render::toTSPL(pages, kDpi, 1, false, kWidthMm, kHeightMm, kGapMm);
    std::string zpl = render::toZPL(pages, kDpi, 1, false, kWidthMm, kHeightMm);
    for (auto [name, bytes] : {std::pair{"demo.tspl", &tspl}, std::pair{"demo.zpl", &zpl}}) {
        std::string path = base::joinPath(dir, name);
        if (base::Error e = base::writeFileAtomic(path, *bytes, 0644)) {
            std::fprintf(stderr, "demo-labels: %s\n", e.text().c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
