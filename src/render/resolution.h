// The resolution rule shared by every label writer: a printer is either a
// 300 dpi printer or a 203 dpi one, and millimetres become whole dots.
#pragma once

#include "base/error.h"

namespace render {

// The most dots any label or page may have: its bitmap is made whole in memory.
inline constexpr long long kMaxLabelDots = 60'000'000;

// 300 when exactly 300, else 203 (0, 200, 600 and unknown all mean 203).
int normDPI(int dpi);
// Whole dots per millimetre: 12 at 300 dpi, 8 otherwise.
int dotsPerMM(int dpi);
// A length in millimetres as dots, truncated toward zero.
int labelDots(double mm, int dpi);
// Refuses a label size past kMaxLabelDots dots (or no finite size at all),
// naming it, before anything of that size is made.
base::Error labelTooLarge(double widthMm, double heightMm, int dpi);

}  // namespace render
