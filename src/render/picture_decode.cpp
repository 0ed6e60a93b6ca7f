/*
 * Picks a decoder by the leading bytes alone, so a match promises nothing about the rest: a bare
 * signature still fails inside the chosen decoder.
 */
#include "render/picture_decode.h"

namespace render {

bool isPNG(std::string_view bytes) {
    return bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

bool isJPEG(std::string_view bytes) { return bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF"; }

base::Result<Picture> decodePicture(std::string_view bytes) {
    if (isPNG(bytes)) return decodePNG(bytes);
    if (isJPEG(bytes)) return decodeJPEG(bytes);
    return base::fail(kPictureUnreadable);
}

}  // namespace render
