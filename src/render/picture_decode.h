// PNG and JPEG pictures decoded straight from memory, each kept in the
// storage kind its decoder produces. Broken, truncated or oversized input is
// an error, never a crash: sizes are checked before anything is allocated.
#pragma once

#include <limits>
#include <string_view>

#include "base/error.h"
#include "render/picture.h"

namespace render {

inline constexpr long long kMaxPicturePixels = 50'000'000;
inline constexpr const char* kPictureUnreadable = "Картинка не открывается: возможно, файл повреждён.";
inline constexpr const char* kPictureTooBig = "Картинка слишком большая: в ней больше 50 миллионов точек.";

struct pictureSize {
    int width = 0, height = 0;
};

bool isPNG(std::string_view bytes);
bool isJPEG(std::string_view bytes);

// The size from the header alone; kPictureUnreadable when it cannot be read.
base::Result<pictureSize> pngSize(std::string_view bytes);
base::Result<pictureSize> jpegSize(std::string_view bytes);

// The part of a picture that is wanted: its top-left corner of at most
// this many columns and rows. Rows below it are never decoded.
struct pictureCorner {
    int width = std::numeric_limits<int>::max();
    int height = std::numeric_limits<int>::max();
};

// Pictures above kMaxPicturePixels are refused with kPictureTooBig before
// decoding. With a corner the picture comes back cut to it, its pixels the
// same as in the whole picture's corner; damage below the corner goes unseen.
base::Result<Picture> decodePNG(std::string_view bytes, pictureCorner corner = {});
base::Result<Picture> decodeJPEG(std::string_view bytes, pictureCorner corner = {});
// By signature: PNG or JPEG, anything else is unreadable.
base::Result<Picture> decodePicture(std::string_view bytes);

}  // namespace render
