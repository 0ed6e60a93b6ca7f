// Every zt_ function of native/bridge.h, as a call through the installed area.
#include "native/seam.h"

#include <atomic>

#include "native/put_text.h"

namespace {

using native::putText;

// One pointer for each area, null until install sets it. They are atomic because a call may come
// from one thread while another installs; no lock is held during a call.
std::atomic<const zt_pdf_area*> g_pdf{nullptr};
std::atomic<const zt_usb_area*> g_usb{nullptr};
std::atomic<const zt_window_area*> g_window{nullptr};
std::atomic<const zt_system_area*> g_system{nullptr};
std::atomic<const zt_dnssd_area*> g_dnssd{nullptr};
std::atomic<const zt_archive_area*> g_archive{nullptr};

// The acquire load pairs with the release store in install: a thread that sees a new pointer also
// sees the table filled in before it was stored. Callers load once into a local and use that, so
// the null check and the call concern the same table.
const zt_window_area* window() { return g_window.load(std::memory_order_acquire); }
const zt_system_area* systemArea() { return g_system.load(std::memory_order_acquire); }
const zt_usb_area* usb() { return g_usb.load(std::memory_order_acquire); }
const zt_pdf_area* pdf() { return g_pdf.load(std::memory_order_acquire); }
const zt_dnssd_area* dnssd() { return g_dnssd.load(std::memory_order_acquire); }
const zt_archive_area* archiveArea() { return g_archive.load(std::memory_order_acquire); }

}  // namespace

namespace native {

// Only the pointers are kept, not copies of the tables, so each table must outlive the calls that
// can still reach it. A null member takes its area out again. A call that has already loaded the
// old pointer goes on with the old table.
void install(const Areas& areas) {
    g_pdf.store(areas.pdf, std::memory_order_release);
    g_usb.store(areas.usb, std::memory_order_release);
    g_window.store(areas.window, std::memory_order_release);
    g_system.store(areas.system, std::memory_order_release);
    g_dnssd.store(areas.dnssd, std::memory_order_release);
    g_archive.store(areas.archive, std::memory_order_release);
}

}  // namespace native

// Without a window area a call finds no window, as before the window exists.
#define WINDOW_CALL(fn, args, absent)   \
    do {                                \
        auto* area = window();          \
        if (area) return area->fn args; \
        return absent;                  \
    } while (0)

extern "C" {

// The arguments are passed with their own parentheses, so the macro's "area->fn args" becomes
// area->app_run(quiet, show_mode). For a function without a result the absent value is void(),
// which makes "return void();" a valid statement.
void zt_app_run(int32_t quiet, int32_t show_mode) { WINDOW_CALL(app_run, (quiet, show_mode), void()); }
void zt_ui_state(const char* state_json) { WINDOW_CALL(ui_state, (state_json), void()); }
void zt_ui_show(void) { WINDOW_CALL(ui_show, (), void()); }
void zt_ui_hide(void) { WINDOW_CALL(ui_hide, (), void()); }
void zt_ui_unhide(void) { WINDOW_CALL(ui_unhide, (), void()); }
void zt_ui_quit(void) { WINDOW_CALL(ui_quit, (), void()); }
void zt_post_show(void) { WINDOW_CALL(post_show, (), void()); }
// Unlike the void calls, this one has an answer to give: 0 when there is no window area, otherwise
// whatever the area returns.
int32_t zt_post_files(const char* paths) { WINDOW_CALL(post_files, (paths), 0); }
void zt_open_files(const char* paths) { WINDOW_CALL(open_files, (paths), void()); }
int32_t zt_open_url(const char* url) { WINDOW_CALL(open_url, (url), 0); }
void zt_web_open(int32_t kind, const char* url, const char* title) {
    WINDOW_CALL(web_open, (kind, url, title), void());
}
void zt_notice(const char* title, const char* body, const char* link) {
    WINDOW_CALL(notice, (title, body, link), void());
}
void zt_chat_new(int32_t unread) { WINDOW_CALL(chat_new, (unread), void()); }
void zt_ui_test_pair(const char* code) { WINDOW_CALL(ui_test_pair, (code), void()); }
void zt_ui_test_flip(void) { WINDOW_CALL(ui_test_flip, (), void()); }
void zt_ui_test_help(void) { WINDOW_CALL(ui_test_help, (), void()); }
void zt_ui_test_connect(void) { WINDOW_CALL(ui_test_connect, (), void()); }
void zt_ui_test_show(int32_t index) { WINDOW_CALL(ui_test_show, (index), void()); }
void zt_ui_test_close_web(void) { WINDOW_CALL(ui_test_close_web, (), void()); }
void zt_ui_snapshot(const char* picture_path, const char* menu_path) {
    WINDOW_CALL(ui_snapshot, (picture_path, menu_path), void());
}

// A missing system area is a failure with a text for the user, not a silent no-op: -1 is returned
// because 0 is a valid status, that of no autostart entry.
int32_t zt_autostart(int32_t action, char* err, int32_t err_size) {
    if (auto* area = systemArea()) return area->autostart(action, err, err_size);
    putText("автозапуск недоступен: в этой сборке нет системного слоя", err, err_size);
    return -1;
}

// Here failure is 0, not -1 as in zt_autostart, so the two results cannot be tested the same way.
int32_t zt_trash(const char* path, char* err, int32_t err_size) {
    if (auto* area = systemArea()) return area->trash(path, err, err_size);
    putText("корзина недоступна: в этой сборке нет системного слоя", err, err_size);
    return 0;
}

// Without a USB area no printer is connected by USB.
int32_t zt_list(zt_usb_iface* out, int32_t capacity) {
    // A count of 0 leaves out untouched, so the caller must read no further than the count.
    auto* area = usb();
    return area ? area->list(out, capacity) : 0;
}

// Without an area the outputs are still filled in: nothing written, and "find" as the step that
// failed, since no device can be found.
int32_t zt_write(int32_t vid, int32_t pid, int32_t num, uint32_t location, const uint8_t* data, int32_t len,
                 int32_t timeout_ms, int32_t* written, char step[64]) {
    if (auto* area = usb()) return area->write(vid, pid, num, location, data, len, timeout_ms, written, step);
    *written = 0;
    putText("find", step, 64);
    return -1;
}

int32_t zt_usb_check(int32_t vid, int32_t pid, int32_t num, uint32_t location, char node[64],
                     char driver[64]) {
    if (auto* area = usb()) return area->check(vid, pid, num, location, node, driver);
    // Both buffers get an empty text, so a caller that prints them without looking at the result
    // does not read uninitialised memory.
    putText("", node, 64);
    putText("", driver, 64);
    return static_cast<int32_t>(ZT_USB_NO_DEVICE);  // without a USB area nothing is connected
}

// Without a PDF area no bytes are a readable PDF. The bytes pass on as they
// are: the area shares them until zt_pdf_close.
int32_t zt_pdf_open(const uint8_t* data, int32_t len, zt_pdf_doc** doc, int32_t* pages) {
    // The 1 is returned without setting doc or pages, so a caller must look at the result before
    // using either.
    auto* area = pdf();
    return area ? area->open(data, len, doc, pages) : 1;
}

// Answers like zt_pdf_open. Without an area the descriptor is neither read nor closed here and
// remains the caller's.
int32_t zt_pdf_open_fd(int32_t fd, int64_t len, zt_pdf_doc** doc, int32_t* pages) {
    auto* area = pdf();
    return area ? area->open_fd(fd, len, doc, pages) : 1;
}

// With 0 the width, height and rotation keep whatever they held before the call.
int32_t zt_pdf_size(zt_pdf_doc* doc, int32_t page, double* width_pt, double* height_pt, int32_t* rotation) {
    auto* area = pdf();
    return area ? area->size(doc, page, width_pt, height_pt, rotation) : 0;
}

int32_t zt_pdf_render(zt_pdf_doc* doc, int32_t page, int32_t width, int32_t height, double scale,
                      uint8_t* rgba) {
    auto* area = pdf();
    return area ? area->render(doc, page, width, height, scale, rgba) : 0;
}

// The document goes to the area installed now, not to the one that opened it, so the PDF area must
// not be replaced while its documents are open.
void zt_pdf_close(zt_pdf_doc* doc) {
    if (auto* area = pdf()) area->close(doc);
}

// Without a DNS-SD area nothing is announced on the network.
int32_t zt_dnssd_start(void (*changed)(void), char* err, int32_t err_size) {
    // The callback is handed on only when there is an area; otherwise it is dropped and will not
    // be called, and err says why.
    if (auto* area = dnssd()) return area->start(changed, err, err_size);
    putText("поиск принтеров в сети не входит в эту сборку", err, err_size);
    return 0;
}

int32_t zt_dnssd_list(zt_dnssd_service* out, int32_t capacity) {
    auto* area = dnssd();
    return area ? area->list(out, capacity) : 0;
}

// Without an area this returns 1 at once and does not sleep for timeout_ms, so a loop around it
// gets no pause from here.
int32_t zt_dnssd_wait(int32_t timeout_ms) {
    auto* area = dnssd();
    return area ? area->wait(timeout_ms) : 1;
}

// Shared by both archive calls, which report the same cause through different buffers: what for
// untar, err for zip.
constexpr const char* kNoArchives = "архивы недоступны: в этой сборке нет слоя архивов";

int32_t zt_archive_untar(const char* archive_path, const char* dest, const char* top, char* what,
                         int32_t what_size) {
    if (auto* area = archiveArea()) return area->untar(archive_path, dest, top, what, what_size);
    putText(kNoArchives, what, what_size);
    return ZT_ARCHIVE_FAILED;
}

int32_t zt_archive_zip(const zt_archive_file* files, int32_t count, int64_t mtime,
                       void (*write)(void* ctx, const uint8_t* data, int32_t len), void* ctx, char* err,
                       int32_t err_size) {
    // Without an area write is not called even once, so the receiver behind ctx gets no bytes and
    // only err is filled in.
    if (auto* area = archiveArea()) return area->zip(files, count, mtime, write, ctx, err, err_size);
    putText(kNoArchives, err, err_size);
    return 0;
}

}  // extern "C"
