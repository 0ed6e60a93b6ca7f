// TSPL print data, byte for byte: a job is one header and its labels, each
// label a raw 1-bit bitmap in which a set bit is a white dot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "render/gray_image.h"

namespace render {

// Millimetres for headers and messages: at most six significant digits.
std::string pyG(double mm);

// SIZE, GAP, DIRECTION and REFERENCE lines; flip prints the label turned by 180 degrees.
std::string tsplHead(double widthMm, double heightMm, double gapMm, bool flip);
// Appends CLS, the bitmap of the picture fitted to the dot size, and PRINT.
void tsplLabel(std::string& out, const grayImage& picture, int widthDots, int heightDots, int copies);
// One header, then one label per picture, all at the label's dot size.
std::string toTSPL(const std::vector<grayImage>& pictures, int dpi, int copies, bool flip, double widthMm,
                   double heightMm, double gapMm);

// The built-in test label, always DIRECTION 1; a gap of 0 becomes 2 mm.
std::string testLabel(std::string_view title, double widthMm, double heightMm, double gapMm);

}  // namespace render
