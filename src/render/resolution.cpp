#include "render/resolution.h"

namespace render {

int normDPI(int dpi) { return dpi == 300 ? 300 : 203; }

int dotsPerMM(int dpi) { return normDPI(dpi) == 300 ? 12 : 8; }

int labelDots(double mm, int dpi) { return static_cast<int>(mm * dotsPerMM(dpi)); }

}  // namespace render
