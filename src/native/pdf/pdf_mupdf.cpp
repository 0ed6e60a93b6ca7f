// The PDF area on MuPDF. One MuPDF context serves the whole process: the core's
// PDF lock lets only one task at a time in here, so the context is never used
// by two threads at once. MuPDF's errors (fz_try/fz_catch) end in this file.
#include <malloc.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>

#include "native/pdf/pdf_area.h"

namespace {

// The crop box as displayed: intersected with the media box, which defaults
// to US Letter as in every reader.
struct pageBox {
    fz_rect crop;
    int rotation;  // 0..359
};

// What a box or turn key says, copied out of the object.
struct keyValue {
    bool isArray = false;
    fz_rect rect{};
    int number = 0;
};

// A key's value as the pages of one parent inherit it. Pages without a box
// of their own mostly share one parent, which is then asked once instead of
// once a page.
struct inheritedKey {
    int parent = 0;  // the parent's object number; 0 holds nothing
    keyValue value;
};

}  // namespace

struct zt_pdf_doc {
    pdf_document* doc = nullptr;
    // With the page tree walked once at open, a page is found in constant
    // time; without it every lookup walks the tree from its root.
    bool pageMap = false;
    int pages = 0;
    int drawn = 0;  // pages rendered so far
    // The boxes of the page last asked for: the core asks for a page's size
    // and then renders it.
    int boxPage = -1;
    pageBox box{};
    inheritedKey media{}, crop{}, rotate{};
};

namespace {

void quiet(void*, const char*) {}

// MuPDF keeps decoded pictures and fonts in its store for pages to come; at
// the default 256 MB a long run of labels, each with a picture of its own,
// holds every one of them. A label uses its own and a few shared ones.
constexpr size_t kStoreBytes = 4u << 20;

// MuPDF keeps every object it parses in the document until it closes: the
// page tree's walk leaves each page's object there and each page drawn adds
// its contents and pictures, thousands of them in a long run of labels. What
// nothing holds any more is let go before the first page is drawn (the
// page sizes, read first, parsed every page's object) and then every so many
// pages; what the open read (the catalogue, the page tree's root) stays, and
// a page parses its own again.
// Not after every page: a file that packs its objects into compressed
// streams decodes a whole stream again for the next page's.
constexpr int kTrimPages = 128;

void trimObjects(fz_context* ctx, zt_pdf_doc* doc) {
    if (doc->drawn % kTrimPages == 0) pdf_clear_xref_to_mark(ctx, doc->doc);
}

fz_context* sharedContext() {
    static fz_context* ctx = [] {
        fz_context* c = fz_new_context(nullptr, nullptr, kStoreBytes);
        if (!c) return c;
        fz_set_warning_callback(c, quiet, nullptr);
        fz_set_error_callback(c, quiet, nullptr);
        // A printed dot is black when its centre lies inside a shape. Without
        // anti-aliasing MuPDF paints every dot a shape touches, a dot too wide
        // on each bar, which closes a barcode's narrow spaces up. With full
        // anti-aliasing an edge dot is half covered or more exactly when its
        // centre is inside, so the label's threshold at the middle grey keeps
        // the centre's rule.
        fz_set_aa_level(c, 8);
        // A stroke thinner than a dot can hold no dot centre; drawn one dot
        // wide (an odd count of samples), a hairline always prints one.
        fz_set_graphics_min_line_width(c, 1.0f);
        return c;
    }();
    return ctx;
}

keyValue valueOf(fz_context* ctx, pdf_obj* obj) {
    const bool isArray = pdf_is_array(ctx, obj);
    return {isArray, isArray ? pdf_to_rect(ctx, obj) : fz_rect{}, pdf_to_int(ctx, obj)};
}

// The page's own value, else its parents' as pdf_dict_get_inheritable finds it.
keyValue pageValue(fz_context* ctx, pdf_obj* page, pdf_obj* key, inheritedKey& last) {
    if (pdf_obj* own = pdf_dict_get(ctx, page, key)) return valueOf(ctx, own);
    pdf_obj* parent = pdf_dict_get(ctx, page, PDF_NAME(Parent));
    if (!parent) return {};
    const int number = pdf_is_indirect(ctx, parent) ? pdf_to_num(ctx, parent) : 0;
    if (number > 0 && number == last.parent) return last.value;
    const keyValue value = valueOf(ctx, pdf_dict_get_inheritable(ctx, parent, key));
    if (number > 0) last = {number, value};
    return value;
}

pageBox readPageBox(fz_context* ctx, zt_pdf_doc* doc, pdf_obj* obj) {
    const keyValue mediaKey = pageValue(ctx, obj, PDF_NAME(MediaBox), doc->media);
    // Only a missing box means Letter; a zero box stays a page of no size.
    const fz_rect media = mediaKey.isArray ? mediaKey.rect : fz_make_rect(0, 0, 612, 792);
    const keyValue cropKey = pageValue(ctx, obj, PDF_NAME(CropBox), doc->crop);
    const fz_rect crop = cropKey.isArray ? fz_intersect_rect(cropKey.rect, media) : media;
    int rotation = pageValue(ctx, obj, PDF_NAME(Rotate), doc->rotate).number % 360;
    if (rotation < 0) rotation += 360;
    return {crop, rotation};
}

// With the page map, MuPDF 1.21's pdf_lookup_page_obj loads the object with
// a reference it never drops, leaking it at every lookup. The map is read
// here instead, so that reference is ours to drop.
pageBox lookupPageBox(fz_context* ctx, zt_pdf_doc* doc, int page) {
    if (!doc->pageMap || page >= doc->doc->map_page_count)
        return readPageBox(ctx, doc, pdf_lookup_page_obj(ctx, doc->doc, page));
    pdf_obj* obj = pdf_load_object(ctx, doc->doc, doc->doc->fwd_page_map[page]);
    pageBox box{};
    fz_try(ctx) box = readPageBox(ctx, doc, obj);
    fz_always(ctx) pdf_drop_obj(ctx, obj);
    fz_catch(ctx) fz_rethrow(ctx);
    return box;
}

const pageBox& boxOf(fz_context* ctx, zt_pdf_doc* doc, int page, pdf_obj* obj = nullptr) {
    if (doc->boxPage != page) {
        doc->boxPage = -1;  // stays unset when the lookup throws
        doc->box = obj ? readPageBox(ctx, doc, obj) : lookupPageBox(ctx, doc, page);
        doc->boxPage = page;
    }
    return doc->box;
}

// pdf_load_page keeps references to the page's object that nothing drops:
// through the page map one too many on every page, and on a page it then
// refuses (a parent that is its own parent) the one the page held. Each would
// keep the object, and what it holds, past the document's close. Only the
// loaded page's own reference is let stay.
pdf_page* loadPage(fz_context* ctx, zt_pdf_doc* doc, int page) {
    const bool mapped = doc->pageMap && page < doc->doc->map_page_count;
    pdf_obj* obj = mapped ? pdf_load_object(ctx, doc->doc, doc->doc->fwd_page_map[page])
                          : pdf_keep_obj(ctx, pdf_lookup_page_obj(ctx, doc->doc, page));
    const int before = pdf_obj_refs(ctx, obj);
    pdf_page* loaded = nullptr;
    fz_var(loaded);
    fz_try(ctx) loaded = pdf_load_page(ctx, doc->doc, page);
    fz_always(ctx) {
        const int own = loaded && loaded->obj == obj ? 1 : 0;
        for (int extra = pdf_obj_refs(ctx, obj) - before - own; extra > 0; --extra) pdf_drop_obj(ctx, obj);
        pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx) fz_rethrow(ctx);
    return loaded;
}

// PDF user space to bitmap dots: one point is `scale` dots, the page turned
// as a viewer shows it, the crop box's corner at the bitmap's bottom-left and
// the y axis flipped so that the first row in memory is the top.
fz_matrix pageToBitmap(const pageBox& box, double scale, int height) {
    const float bw = box.crop.x1 - box.crop.x0;
    const float bh = box.crop.y1 - box.crop.y0;
    fz_matrix m = fz_translate(-box.crop.x0, -box.crop.y0);
    switch (box.rotation) {
        case 90:
            m = fz_concat(m, fz_make_matrix(0, -1, 1, 0, 0, bw));
            break;
        case 180:
            m = fz_concat(m, fz_make_matrix(-1, 0, 0, -1, bw, bh));
            break;
        case 270:
            m = fz_concat(m, fz_make_matrix(0, 1, -1, 0, bh, 0));
            break;
        default:
            break;
    }
    m = fz_concat(m, fz_scale(static_cast<float>(scale), static_cast<float>(scale)));
    return fz_concat(m, fz_make_matrix(1, 0, 0, -1, 0, static_cast<float>(height)));
}

// The dots whose centres lie inside the crop box. Clipping the device to
// them costs nothing, where a clip path would make MuPDF draw into a
// separate layer and blend it back.
fz_irect cropDots(const pageBox& box, fz_matrix toBitmap) {
    const fz_rect r = fz_transform_rect(box.crop, toBitmap);
    auto edge = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
    return fz_make_irect(edge(r.x0), edge(r.y0), edge(r.x1), edge(r.y1));
}

void drawPage(fz_context* ctx, pdf_page* page, fz_device* dev, fz_matrix toBitmap) {
    // MuPDF runs a page through its own page transform first; undoing it
    // leaves exactly the placement above.
    fz_rect media;
    fz_matrix pageCtm;
    pdf_page_transform(ctx, page, &media, &pageCtm);
    pdf_run_page(ctx, page, dev, fz_concat(fz_invert_matrix(pageCtm), toBitmap), nullptr);
}

// Records every page's object in one walk of the tree. Kept only when the
// walk finds as many pages as the tree's count says: on a tree whose count
// is wrong the lookups from the root decide, as they always did. A tree the
// walk finds broken (a cycle, a node that is no page) is refused: MuPDF's
// lookups from the root can loop for ever on it, taking memory as they go.
enum class pageTree { mapped, miscounted, broken };

pageTree mapPages(fz_context* ctx, pdf_document* doc, int pages) {
    if (pages <= 0) return pageTree::miscounted;
    pageTree tree = pageTree::broken;
    fz_var(tree);
    fz_try(ctx) {
        pdf_load_page_tree(ctx, doc);
        tree = pageTree::mapped;
        if (doc->map_page_count != pages) {
            pdf_drop_page_tree(ctx, doc);
            tree = pageTree::miscounted;
        }
    }
    fz_catch(ctx) tree = pageTree::broken;
    return tree;
}

// A file read at offsets into a small buffer: MuPDF holds only the piece it
// reads, and the pages of the file stay out of the process.
constexpr size_t kFilePiece = 8192;

struct filePiece {
    int fd;
    int64_t len;
    unsigned char bytes[kFilePiece];
};

int nextPiece(fz_context* ctx, fz_stream* stm, size_t) {
    auto* file = static_cast<filePiece*>(stm->state);
    const int64_t left = std::max<int64_t>(0, file->len - stm->pos);
    const size_t want = static_cast<size_t>(std::min<int64_t>(left, kFilePiece));
    ssize_t got = 0;
    do got = want ? ::pread(file->fd, file->bytes, want, stm->pos) : 0;
    while (got < 0 && errno == EINTR);
    if (got < 0) fz_throw(ctx, FZ_ERROR_GENERIC, "file read failed");
    stm->rp = file->bytes;
    stm->wp = file->bytes + got;
    stm->pos += got;
    return got == 0 ? EOF : *stm->rp++;
}

void seekPiece(fz_context*, fz_stream* stm, int64_t offset, int whence) {
    auto* file = static_cast<filePiece*>(stm->state);
    const int64_t from = whence == SEEK_END   ? file->len
                         : whence == SEEK_CUR ? stm->pos - (stm->wp - stm->rp)
                                              : 0;
    const int64_t to = std::clamp<int64_t>(from + offset, 0, file->len);
    // The parser jumps back and forth between near objects: a jump into the
    // piece already read is served from it.
    const int64_t pieceStart = stm->pos - (stm->wp - file->bytes);
    if (to >= pieceStart && to <= stm->pos) {
        stm->rp = file->bytes + (to - pieceStart);
        return;
    }
    stm->pos = to;
    stm->rp = stm->wp = file->bytes;
}

void dropPiece(fz_context* ctx, void* state) { fz_free(ctx, state); }

fz_stream* openFileStream(fz_context* ctx, int fd, int64_t len) {
    auto* file = static_cast<filePiece*>(fz_malloc(ctx, sizeof(filePiece)));
    file->fd = fd;
    file->len = len;
    fz_stream* stm = fz_new_stream(ctx, file, nextPiece, dropPiece);
    stm->seek = seekPiece;
    return stm;
}

// Opens the document on stream, which the document keeps; ours is dropped.
// len, the file's bytes, bounds its page count.
int32_t openStream(fz_context* ctx, fz_stream* stream, int64_t len, zt_pdf_doc** doc, int32_t* pages) {
    pdf_document* opened = nullptr;
    int32_t status = 1;
    fz_var(opened);
    fz_var(status);
    fz_try(ctx) {
        opened = pdf_open_document_with_stream(ctx, stream);
        if (pdf_needs_password(ctx, opened) && !pdf_authenticate_password(ctx, opened, "")) {
            status = 2;
        } else {
            // The count comes from the file; a negative one would size the page map past any memory.
            *pages = std::max(0, pdf_count_pages(ctx, opened));
            // Every page takes at least a byte of the file; a larger count is a
            // broken tree, and the page map and the page loops would size from it.
            if (*pages > len) fz_throw(ctx, FZ_ERROR_GENERIC, "more pages than bytes");
            pdf_mark_xref(ctx, opened);
            const pageTree tree = mapPages(ctx, opened, *pages);
            if (tree == pageTree::broken) fz_throw(ctx, FZ_ERROR_GENERIC, "broken page tree");
            auto* handle = new (std::nothrow) zt_pdf_doc{opened};
            if (!handle) fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory");
            handle->pages = *pages;
            handle->pageMap = tree == pageTree::mapped;
            *doc = handle;
            opened = nullptr;
            status = 0;
        }
    }
    fz_always(ctx) {
        pdf_drop_document(ctx, opened);
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx) status = 1;
    return status;
}

int32_t open(const uint8_t* data, int32_t len, zt_pdf_doc** doc, int32_t* pages) {
    fz_context* ctx = sharedContext();
    if (!ctx || !data || len <= 0) return 1;
    fz_buffer* shared = nullptr;
    fz_stream* stream = nullptr;
    fz_var(shared);
    fz_var(stream);
    fz_try(ctx) {
        // The caller's bytes, not a copy: a big file is then held once, by
        // the caller, who keeps it until the document is closed.
        shared = fz_new_buffer_from_shared_data(ctx, data, static_cast<size_t>(len));
        stream = fz_open_buffer(ctx, shared);
    }
    fz_always(ctx) fz_drop_buffer(ctx, shared);
    fz_catch(ctx) return 1;
    return openStream(ctx, stream, len, doc, pages);
}

int32_t openFd(int32_t fd, int64_t len, zt_pdf_doc** doc, int32_t* pages) {
    fz_context* ctx = sharedContext();
    if (!ctx || fd < 0 || len <= 0) return 1;
    fz_stream* stream = nullptr;
    fz_var(stream);
    fz_try(ctx) stream = openFileStream(ctx, fd, len);
    fz_catch(ctx) return 1;
    return openStream(ctx, stream, len, doc, pages);
}

int32_t size(zt_pdf_doc* doc, int32_t page, double* width_pt, double* height_pt, int32_t* rotation) {
    fz_context* ctx = sharedContext();
    if (!ctx || !doc || page < 0) return 0;
    int32_t found = 0;
    fz_var(found);
    fz_try(ctx) {
        if (page < doc->pages) {
            const pageBox& box = boxOf(ctx, doc, page);
            const bool turned = box.rotation == 90 || box.rotation == 270;
            // Boxes that do not overlap intersect to an inverted rectangle.
            const double w = std::max(0.0f, box.crop.x1 - box.crop.x0);
            const double h = std::max(0.0f, box.crop.y1 - box.crop.y0);
            *width_pt = turned ? h : w;
            *height_pt = turned ? w : h;
            *rotation = box.rotation;
            found = 1;
        }
    }
    fz_catch(ctx) found = 0;
    return found;
}

int32_t render(zt_pdf_doc* doc, int32_t page, int32_t width, int32_t height, double scale, uint8_t* rgba) {
    fz_context* ctx = sharedContext();
    if (!ctx || !doc || page < 0 || width <= 0 || height <= 0 || !rgba) return 0;
    pdf_page* loaded = nullptr;
    fz_pixmap* bitmap = nullptr;
    fz_device* dev = nullptr;
    int32_t drawn = 0;
    fz_var(loaded);
    fz_var(bitmap);
    fz_var(dev);
    fz_var(drawn);
    fz_try(ctx) {
        if (page >= doc->pages) fz_throw(ctx, FZ_ERROR_GENERIC, "no such page");
        trimObjects(ctx, doc);
        loaded = loadPage(ctx, doc, page);
        const pageBox box = boxOf(ctx, doc, page, loaded->obj);
        // R, G, B and a fourth byte over the caller's buffer; the fourth byte
        // stays 255 on the opaque white ground and nobody reads it.
        bitmap = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), width, height, nullptr, 1, width * 4, rgba);
        fz_clear_pixmap_with_value(ctx, bitmap, 255);
        const fz_matrix toBitmap = pageToBitmap(box, scale, height);
        const fz_irect clip = cropDots(box, toBitmap);
        dev = fz_new_draw_device_with_bbox(ctx, fz_identity, bitmap, &clip);
        // Smoothed images turn the bars of a raster barcode grey at their edges.
        fz_enable_device_hints(ctx, dev, FZ_DONT_INTERPOLATE_IMAGES);
        drawPage(ctx, loaded, dev, toBitmap);
        fz_close_device(ctx, dev);
        ++doc->drawn;
        drawn = 1;
    }
    fz_always(ctx) {
        fz_drop_device(ctx, dev);
        fz_drop_pixmap(ctx, bitmap);
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(loaded));
    }
    fz_catch(ctx) drawn = 0;
    return drawn;
}

void close(zt_pdf_doc* doc) {
    if (!doc) return;
    fz_context* ctx = sharedContext();
    if (ctx && doc->pageMap) pdf_drop_page_tree(ctx, doc->doc);
    if (ctx) {
        pdf_drop_document(ctx, doc->doc);
        // The next document, if one comes, has pictures and fonts of its
        // own: what the store and the glyph cache kept goes now, rather than
        // staying in an agent that may draw nothing more all day.
        fz_empty_store(ctx);
        fz_purge_glyph_cache(ctx);
    }
    delete doc;
    ::malloc_trim(0);
}

const zt_pdf_area kPdf = {.open = open, .open_fd = openFd, .size = size, .render = render, .close = close};

}  // namespace

const zt_pdf_area* native::realPdf() { return &kPdf; }
