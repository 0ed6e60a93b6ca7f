// The writers' path from a page or picture to packed label rows. Not part of
// the library's interface.
#pragma once

#include "render/gray_image.h"

namespace render {

// The same rows as packRows(fitLabel(img, w, h), onesAreBlack), without the
// label-sized grey image in between.
packedRows packFitted(const grayImage& img, int w, int h, bool onesAreBlack);

}  // namespace render
