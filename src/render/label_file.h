// Any PDF, PNG or JPEG file as TSPL or ZPL bytes for a label size and DPI:
// the conversion behind the developer tool and the drop printing.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace render {

inline constexpr const char* kPdfNoPages = "В PDF нет ни одной страницы.";
inline constexpr const char* kNotALabelFile =
    "Tolvane печатает PDF, PNG, JPG и файлы для принтера ZPL или TSPL, а этот файл не из них.";

struct labelRequest {
    std::string language = "tspl";     // "tspl" or "zpl"
    double widthMm = 0, heightMm = 0;  // 0: the picture's or page's own size
    double gapMm = 2;
    int dpi = 203;
    bool flip = false;
};

bool looksLikePDF(std::string_view bytes);

// PDF pages at their own sizes, refused when a size is given and a page is
// more than 1 mm off it; a picture on the given label, or on one of its own size.
base::Result<std::string> labelsFromFile(std::string_view bytes, const labelRequest& request);

}  // namespace render
