// PNG and JPEG bytes the way a dropped picture is printed: decoded, turned
// grey, fitted to a 58 x 40 mm label at 203 dpi and packed into rows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/gray_image.h"
#include "render/image_to_gray.h"
#include "render/label_pack.h"
#include "render/picture_decode.h"

namespace {
// Larger pictures are refused by size in the decoder already; decoding them
// whole would only slow the run down.
constexpr long long kMostPixels = 4'000'000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto dims = render::isPNG(bytes) ? render::pngSize(bytes) : render::jpegSize(bytes);
    if (!dims) {
        (void)render::decodePicture(bytes);
        return 0;
    }
    if (static_cast<long long>(dims->width) * dims->height > kMostPixels) return 0;
    auto picture = render::decodePicture(bytes);
    if (!picture) return 0;
    render::grayImage gray = render::imageToGray(*picture);
    (void)render::packRows(render::fitLabel(gray, 464, 320), true);
    (void)render::packFitted(gray, 320, 464, false);
    render::pictureCorner corner{.width = 64, .height = 48};
    auto cut = render::isPNG(bytes) ? render::decodePNG(bytes, corner) : render::decodeJPEG(bytes, corner);
    if (cut) (void)render::imageToGray(*cut);
    return 0;
}
