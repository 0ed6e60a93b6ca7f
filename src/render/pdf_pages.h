// What the label writers and the drop code need of an open PDF.
#pragma once

#include "base/error.h"
#include "render/gray_image.h"

namespace render {

struct pageSize {
    double width = 0, height = 0;  // millimetres, rounded to a tenth
    bool operator==(const pageSize&) const = default;
};

// Page indexes start at 0.
class pdfPages {
public:
    virtual ~pdfPages() = default;
    virtual int Count() const = 0;
    virtual pageSize SizeMM(int page) = 0;
    // The page at the printer's true resolution, not thresholded.
    virtual base::Result<grayImage> Render(int page, int dpi) = 0;
    // Render's refusal of the page for its size, known without rendering it.
    virtual base::Error CheckSize(int, int) { return {}; }
};

// A document held open by its user, who closes it on every way out.
class pdfDoc : public pdfPages {
public:
    // Releases the document; a second Close does nothing.
    virtual void Close() = 0;
};

}  // namespace render
