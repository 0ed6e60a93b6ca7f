// The resolution rule shared by every label writer: a printer is either a
// 300 dpi printer or a 203 dpi one, and millimetres become whole dots.
#pragma once

namespace render {

// 300 when exactly 300, else 203 (0, 200, 600 and unknown all mean 203).
int normDPI(int dpi);
// Whole dots per millimetre: 12 at 300 dpi, 8 otherwise.
int dotsPerMM(int dpi);
// A length in millimetres as dots, truncated toward zero.
int labelDots(double mm, int dpi);

}  // namespace render
