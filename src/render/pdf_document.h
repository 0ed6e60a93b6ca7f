// PDF documents through the native layer's zt_pdf_* functions. A process-wide
// PDF lock is held from a successful open until Close, so at most one
// document is open at any time and the engine is never used by two tasks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "render/pdf_pages.h"
#include "render/resolution.h"

struct zt_pdf_doc;

namespace render {

inline constexpr const char* kPdfUnreadable =
    "Файл не открывается как PDF: возможно, он повреждён или скачан не до конца.";
inline constexpr const char* kPdfLocked = "PDF закрыт паролем. Откройте его и сохраните копию без пароля.";
inline constexpr const char* kPdfNoModule =
    "PDF не печатается: модуль чтения PDF (libtolvane-pdf.so) не загрузился. Переустановите Tolvane.";
inline constexpr long long kMaxPageDots = kMaxLabelDots;

// Used by one task at a time; the destructor closes it too.
class cgPDF final : public pdfDoc {
public:
    // own holds the bytes the document reads when the opener copied them.
    cgPDF(zt_pdf_doc* doc, int pages, std::unique_ptr<std::string> own = nullptr)
        : m_own(std::move(own)), m_doc(doc), m_n(pages) {}
    ~cgPDF() override { Close(); }
    cgPDF(const cgPDF&) = delete;
    cgPDF& operator=(const cgPDF&) = delete;

    int Count() const override { return m_n; }
    // The crop box as displayed (turned at 90 and 270 degrees); 0, 0 for a page that cannot be read.
    std::pair<double, double> sizePt(int page) const;
    pageSize SizeMM(int page) override;
    base::Result<grayImage> Render(int page, int dpi) override;
    base::Error CheckSize(int page, int dpi) override;
    void Close() override;

private:
    std::unique_ptr<std::string> m_own;
    zt_pdf_doc* m_doc;
    int m_n;
    // Every page's size in points, read in one pass at the first question:
    // the job's size list, its size check and each render ask again.
    mutable std::vector<std::pair<double, double>> m_points;
};

// Waits while another document is open. The bytes are copied: the caller may drop them.
base::Result<std::unique_ptr<pdfDoc>> openCGPDF(std::string_view bytes);
// The same without the copy, for a big file held anyway: the bytes must stay
// alive and unchanged until the document is closed.
base::Result<std::unique_ptr<pdfDoc>> openSharedPDF(std::string_view bytes);
// The size bytes of the file open as fd, read at offsets and never mapped: fd
// must stay open and the file unchanged until the document is closed.
base::Result<std::unique_ptr<pdfDoc>> openFilePDF(int fd, int64_t size);

// Tasks waiting for the PDF lock right now, so tests can see a waiter without sleeping.
int pdfLockWaiters();

}  // namespace render
