// Decoded pictures to grey dots, transparency composited over white (the
// label's paper), so fully transparent pixels never print.
#pragma once

#include "render/gray_image.h"
#include "render/picture.h"

namespace render {

// A grayImage of the picture's bounds size; the bounds' minimum point becomes (0, 0).
grayImage imageToGray(const Picture& picture);

}  // namespace render
