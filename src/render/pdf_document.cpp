/*
 * Opens PDFs from memory or a file descriptor, and sizes and draws their pages as grey images.
 * Each opener takes the process-wide lock before it calls the native layer; a successful open
 * passes the lock on to the new cgPDF, whose Close releases it, and a failed one releases it at
 * once. Render goes through CheckSize first, and both take page sizes from the list that sizePt
 * fills once.
 */
#include "render/pdf_document.h"

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>

#include "base/format.h"
#include "native/bridge.h"
#include "render/raster_kernels.h"

namespace render {
namespace {

// A plain lock that is taken by one call and released by another, and that
// can say how many tasks wait for it.
class PdfLock {
public:
    void lock() {
        std::unique_lock guard(m_mu);
        // Counted before the wait gives up m_mu, so waiting() can see this task. A call that finds
        // the lock free goes up and down again under m_mu and is never seen.
        ++m_waiting;
        m_free.wait(guard, [this] { return !m_held; });
        --m_waiting;
        m_held = true;
    }
    void unlock() {
        {
            std::lock_guard guard(m_mu);
            m_held = false;
        }
        // One wake-up is enough, since only one waiter can take the lock.
        m_free.notify_one();
    }
    int waiting() {
        std::lock_guard guard(m_mu);
        return m_waiting;
    }

private:
    std::mutex m_mu;
    std::condition_variable m_free;
    // A flag and not a held std::mutex, because a mutex must be unlocked by the thread that locked
    // it.
    bool m_held = false;
    int m_waiting = 0;
};

PdfLock& pdfLock() {
    static PdfLock lock;
    return lock;
}

// A page past any int of dots (or no number at all) gives a count that the
// size check refuses, never an int out of range.
int dotsFor(int dpi, double points) {
    // The small slack keeps a rounding error from adding a dot: 72 pt at 203 dpi is 203 dots, and
    // a product of 203.0000001 would otherwise become 204.
    const double dots = std::ceil(dpi * points / 72 - 0.000001);
    // Written as a negation so that NaN also gives 0.
    if (!(dots > 0)) return 0;
    return dots < std::numeric_limits<int>::max() ? static_cast<int>(dots) : std::numeric_limits<int>::max();
}

}  // namespace

int pdfLockWaiters() { return pdfLock().waiting(); }

namespace {

// An open document keeps the PDF lock; a refused one lets it go.
base::Result<std::unique_ptr<pdfDoc>> afterOpen(int32_t status, zt_pdf_doc* doc, int32_t pages,
                                                std::unique_ptr<std::string> own) {
    if (status == 0) return std::make_unique<cgPDF>(doc, pages, std::move(own));
    pdfLock().unlock();
    return base::fail(status == 2 ? kPdfLocked : status == ZT_PDF_NO_MODULE ? kPdfNoModule : kPdfUnreadable);
}

// The native side reads own's bytes when own is set, else the caller's.
base::Result<std::unique_ptr<pdfDoc>> openPDF(std::string_view bytes, std::unique_ptr<std::string> own) {
    // Refused before the lock is taken, so nothing has to be released. The upper limit is there
    // because the size is passed on as an int32_t.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return base::fail(kPdfUnreadable);
    // The string stays at its heap address when own moves into the cgPDF, so the pointer given to
    // the native side remains valid.
    const std::string_view read = own ? std::string_view(*own) : bytes;
    pdfLock().lock();
    zt_pdf_doc* doc = nullptr;
    int32_t pages = 0;
    const int32_t status = zt_pdf_open(reinterpret_cast<const uint8_t*>(read.data()),
                                       static_cast<int32_t>(read.size()), &doc, &pages);
    return afterOpen(status, doc, pages, std::move(own));
}

}  // namespace

base::Result<std::unique_ptr<pdfDoc>> openCGPDF(std::string_view bytes) {
    return openPDF(bytes, std::make_unique<std::string>(bytes));
}

base::Result<std::unique_ptr<pdfDoc>> openSharedPDF(std::string_view bytes) {
    return openPDF(bytes, nullptr);
}

base::Result<std::unique_ptr<pdfDoc>> openFilePDF(int fd, int64_t size) {
    if (fd < 0 || size <= 0) return base::fail(kPdfUnreadable);
    pdfLock().lock();
    zt_pdf_doc* doc = nullptr;
    int32_t pages = 0;
    const int32_t status = zt_pdf_open_fd(fd, size, &doc, &pages);
    return afterOpen(status, doc, pages, nullptr);
}

std::pair<double, double> cgPDF::sizePt(int page) const {
    // After Close this also gives 0, 0, which CheckSize refuses, so Render never passes on a null
    // document.
    if (!m_doc || page < 0 || page >= m_n) return {0, 0};
    if (m_points.empty()) {
        m_points.resize(static_cast<size_t>(m_n));
        for (int i = 0; i < m_n; ++i) {
            double w = 0, h = 0;
            int32_t rotation = 0;
            // Nonzero means success here, unlike the status of an open. A page that fails keeps
            // the 0, 0 from resize.
            if (zt_pdf_size(m_doc, i, &w, &h, &rotation) != 0) m_points[static_cast<size_t>(i)] = {w, h};
        }
    }
    return m_points[static_cast<size_t>(page)];
}

pageSize cgPDF::SizeMM(int page) {
    const auto [w, h] = sizePt(page);
    return {roundMM(w), roundMM(h)};
}

base::Error cgPDF::CheckSize(int page, int dpi) {
    const auto [wp, hp] = sizePt(page);
    const int w = dotsFor(dpi, wp), h = dotsFor(dpi, hp);
    // Widened before multiplying, since two large int sides can overflow an int.
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPageDots)
        return base::errorf("страница %d размером %.0f×%.0f мм — это не этикетка", page + 1, wp * 25.4 / 72,
                            hp * 25.4 / 72);
    return {};
}

base::Result<grayImage> cgPDF::Render(int page, int dpi) {
    // Past this check both sides are positive and their product is at most kMaxPageDots, which
    // bounds the buffers below.
    if (base::Error refused = CheckSize(page, dpi)) return base::fail(refused);
    const auto [wp, hp] = sizePt(page);
    const int w = dotsFor(dpi, wp), h = dotsFor(dpi, hp);
    const size_t dots = static_cast<size_t>(w) * h;
    // Four bytes for each dot. The nothrow form turns a failed allocation into an error for this
    // page, and the catch below does the same for the vector.
    std::unique_ptr<uint8_t[]> bitmap(new (std::nothrow) uint8_t[dots * 4]);
    if (!bitmap) return base::fail(base::errorf("не хватило памяти на страницу %d", page + 1));
    if (zt_pdf_render(m_doc, page, w, h, dpi / 72.0, bitmap.get()) == 0)
        return base::fail(base::errorf("страница %d PDF не нарисовалась", page + 1));
    grayImage out{w, h, {}};
    try {
        out.Pix.resize(dots);
    } catch (const std::bad_alloc&) {
        return base::fail(base::errorf("не хватило памяти на страницу %d", page + 1));
    }
    // The bitmap's fourth byte holds no alpha.
    kernels::lumaOfRGBX(bitmap.get(), out.Pix.data(), dots);
    return out;
}

void cgPDF::Close() {
    // Makes a repeated Close, or the destructor after one, do nothing; a second unlock could free
    // the lock while another document holds it.
    if (!m_doc) return;
    // The document goes before m_own, whose bytes it may read, and the lock goes last because a
    // waiting open may start at once.
    zt_pdf_close(m_doc);
    m_doc = nullptr;
    m_own.reset();
    m_points = {};
    pdfLock().unlock();
}

}  // namespace render
