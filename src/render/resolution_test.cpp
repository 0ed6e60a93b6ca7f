/*
 * Checks the label size limit through the text of the returned error, where an empty text means
 * the size is accepted.
 */
#include "render/resolution.h"

#include <gtest/gtest.h>

#include <limits>

namespace render {
namespace {

TEST(LabelTooLarge, BoundsTheDotsBeforeAnythingIsMade) {
    struct Case {
        const char* name;
        double w, h;
        int dpi;
        std::string error;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // At 203 dpi a millimetre is 8 dots, so 1000 x 937.5 mm is 8000 x 7500 = 60,000,000 dots,
    // exactly the limit. 937.625 mm adds row 7501 and is refused. At 300 dpi the first size is
    // 12000 x 11250 = 135,000,000 dots.
    const Case cases[] = {
        {"ordinary", 58, 40, 203, ""},
        {"at the limit", 1000, 937.5, 203, ""},  // 8000 x 7500 dots
        {"one row past it", 1000, 937.625, 203,
         "Этикетка 1000×937.625 мм слишком большая для печати — проверьте размер этикетки."},
        {"the same size at 300 dpi", 1000, 937.5, 300,
         "Этикетка 1000×937.5 мм слишком большая для печати — проверьте размер этикетки."},
        {"a million millimetres", 1e6, 1e6, 203,
         "Этикетка 1000000×1000000 мм слишком большая для печати — проверьте размер этикетки."},
        {"past an int's dots", 1e12, 1, 203,
         "Этикетка 1e+12×1 мм слишком большая для печати — проверьте размер этикетки."},
        {"infinite", inf, 40, 203,
         "Этикетка +Inf×40 мм слишком большая для печати — проверьте размер этикетки."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labelTooLarge(c.w, c.h, c.dpi).text(), c.error);
    }
}

}  // namespace
}  // namespace render
