#include "render/resolution.h"

#include <cmath>

#include "base/format.h"

namespace render {

int normDPI(int dpi) { return dpi == 300 ? 300 : 203; }

int dotsPerMM(int dpi) { return normDPI(dpi) == 300 ? 12 : 8; }

int labelDots(double mm, int dpi) { return static_cast<int>(mm * dotsPerMM(dpi)); }

base::Error labelTooLarge(double widthMm, double heightMm, int dpi) {
    const double perMM = dotsPerMM(dpi);
    // In doubles: the dots of an absurd size do not fit an int.
    const double dots = std::floor(widthMm * perMM) * std::floor(heightMm * perMM);
    if (std::isfinite(dots) && dots <= static_cast<double>(kMaxLabelDots)) return {};
    return base::errorf("Этикетка %.10g×%.10g мм слишком большая для печати — проверьте размер этикетки.",
                        widthMm, heightMm);
}

}  // namespace render
