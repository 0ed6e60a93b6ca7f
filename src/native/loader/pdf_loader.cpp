/*
 * Puts a table of forwarding functions in front of the PDF module's own table. Both opens go
 * through loaded(), which fetches the module's table on the first call; size, render and close use
 * the stored pointer directly, so they rely on an earlier successful open.
 */
#include "native/loader/pdf_loader.h"

#include <mutex>

#include "base/log.h"
#include "native/loader/module.h"

namespace {

constexpr const char* kModuleName = "libtolvane-pdf.so";

// Set once, before the first open returns; size, render and close are only
// ever given a document that the module opened.
const zt_pdf_area* g_module = nullptr;

const zt_pdf_area* loaded() {
    static std::once_flag once;
    // Threads that open at the same time wait here until the first has finished, so each sees the
    // final g_module. A failed load counts as done too and is not tried again.
    std::call_once(once, [] {
        std::string why;
        auto entry = reinterpret_cast<zt_pdf_entry_fn>(native::moduleEntry(kModuleName, ZT_PDF_ENTRY, why));
        if (entry)
            g_module = entry();
        else
            base::logf("модуль PDF не загрузился (%s): PDF не печатаются, остальное работает", why);
    });
    return g_module;
}

const zt_pdf_area kOnDemand = {
    .open = [](const uint8_t* data, int32_t len, zt_pdf_doc** doc, int32_t* pages) -> int32_t {
        auto* m = loaded();
        return m ? m->open(data, len, doc, pages) : ZT_PDF_NO_MODULE;
    },
    .open_fd = [](int32_t fd, int64_t len, zt_pdf_doc** doc, int32_t* pages) -> int32_t {
        auto* m = loaded();
        return m ? m->open_fd(fd, len, doc, pages) : ZT_PDF_NO_MODULE;
    },
    .size = [](zt_pdf_doc* doc, int32_t page, double* width_pt, double* height_pt,
               int32_t* rotation) { return g_module->size(doc, page, width_pt, height_pt, rotation); },
    .render = [](zt_pdf_doc* doc, int32_t page, int32_t width, int32_t height, double scale,
                 uint8_t* rgba) { return g_module->render(doc, page, width, height, scale, rgba); },
    .close =
        [](zt_pdf_doc* doc) {
            // Without a loaded module there is no document to close.
            if (g_module) g_module->close(doc);
        },
};

}  // namespace

const zt_pdf_area* native::pdfModule() { return &kOnDemand; }
