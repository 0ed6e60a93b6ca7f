#include "render/pdf_labels.h"

#include <algorithm>
#include <cmath>

#include "render/resolution.h"
#include "render/tspl_writer.h"
#include "render/zpl_writer.h"

namespace render {

std::vector<pageSize> pdfSizes(pdfPages& doc) {
    std::vector<pageSize> sizes;
    for (int i = 0; i < doc.Count(); ++i) sizes.push_back(doc.SizeMM(i));
    return sizes;
}

base::Result<std::string> pdfToTSPL(pdfPages& doc, const std::vector<pageSize>& sizes, int dpi, bool flip,
                                    double gapMm) {
    std::string out;
    for (size_t run = 0; run < sizes.size();) {
        const pageSize size = sizes[run];
        const int w = labelDots(size.width, dpi), h = labelDots(size.height, dpi);
        out += tsplHead(size.width, size.height, gapMm, flip);
        size_t page = run;
        for (; page < sizes.size() && sizes[page] == size; ++page) {
            auto picture = doc.Render(static_cast<int>(page), dpi);
            if (!picture) return base::fail(picture.error());
            tsplLabel(out, *picture, w, h, 1);
        }
        run = page;
    }
    return out;
}

base::Result<std::string> pdfToZPL(pdfPages& doc, const std::vector<pageSize>& sizes, int dpi, bool flip) {
    std::string out;
    for (size_t page = 0; page < sizes.size(); ++page) {
        auto picture = doc.Render(static_cast<int>(page), dpi);
        if (!picture) return base::fail(picture.error());
        zplLabel(out, *picture, labelDots(sizes[page].width, dpi), labelDots(sizes[page].height, dpi), 1,
                 flip);
    }
    return out;
}

std::string sizeMismatch(const std::vector<pageSize>& sizes, double rollWidthMm, double rollHeightMm) {
    std::vector<pageSize> off;
    for (const auto& s : sizes) {
        const bool fits = std::abs(s.width - rollWidthMm) <= 1 && std::abs(s.height - rollHeightMm) <= 1;
        if (!fits && std::find(off.begin(), off.end(), s) == off.end()) off.push_back(s);
    }
    if (off.empty()) return "";
    std::sort(off.begin(), off.end(), [](const pageSize& a, const pageSize& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    std::string list;
    for (const auto& s : off) {
        if (!list.empty()) list += ", ";
        list += pyG(s.width) + "×" + pyG(s.height);
    }
    return "В принтере рулон " + pyG(rollWidthMm) + "×" + pyG(rollHeightMm) + " мм, а этикетки " + list +
           " мм. Поменяйте рулон или размер в настройках принтера.";
}

}  // namespace render
