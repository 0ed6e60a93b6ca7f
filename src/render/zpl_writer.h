// ZPL print data: every label one self-contained ^XA...^XZ block with an
// uncompressed ASCII-hex graphic field in which a set bit is a black dot.
#pragma once

#include <string>
#include <vector>

#include "render/gray_image.h"

namespace render {

// Upper-case hex, two digits per byte, high digit first.
void appendHex(std::string& out, const std::vector<uint8_t>& bytes);
// Appends one block: the picture fitted to the dot size; flip adds ^POI.
void zplLabel(std::string& out, const grayImage& picture, int widthDots, int heightDots, int copies,
              bool flip);
std::string toZPL(const std::vector<grayImage>& pictures, int dpi, int copies, bool flip, double widthMm,
                  double heightMm);

}  // namespace render
