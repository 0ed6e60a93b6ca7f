/* The native layer as installable areas: one table of functions per area,
 * each entry standing for the zt_ function of the same name in
 * native/bridge.h, with the same arguments, threads and ownership.
 * native/seam.cpp defines every zt_ function as a call through the installed
 * table; an area not installed answers as the window does before it exists.
 *
 * The window module (libtolvane-window.so) exports one function,
 * zt_window_entry: it takes the program's callbacks and log function
 * (zt_host) and returns the module's window table. It needs nothing else
 * from the program. The archive module (libtolvane-archive.so) and the PDF
 * module (libtolvane-pdf.so) are alike: loaded the first time an archive is
 * unpacked or made, or a PDF opened, their entry returns their table. The
 * web windows on Qt WebEngine are a module of the window module's own
 * (native/qt/web_module.h), loaded when a page opens.
 *
 * Adding a bridge function, in this order:
 *   1. native/bridge.h: its declaration, with its thread and who owns what;
 *   2. here: the entry in its area's table;
 *   3. native/seam.cpp: the zt_ function, calling through the table, and what
 *      it answers while the area is not installed;
 *   4. the real area: native/qt/window_area.cpp, system/system_area.cpp,
 *      usb/usb_bridge.cpp, pdf/pdf_mupdf.cpp, dnssd/avahi_browser.cpp or
 *      archive/libarchive_area.cpp;
 *   5. the fake in native/fake/, which records the call for the core's tests;
 *   6. for a window, archive or PDF function, native/loader/window_loader.cpp,
 *      archive_loader.cpp or pdf_loader.cpp, which forwards it to the module
 *      once loaded.
 * A table that leaves an entry out does not compile (the pragma below). */
#ifndef TOLVANE_NATIVE_AREAS_H
#define TOLVANE_NATIVE_AREAS_H

#include "native/bridge.h"

#ifdef __cplusplus
#pragma GCC diagnostic error "-Wmissing-field-initializers"
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zt_window_area {
    void (*app_run)(int32_t quiet, int32_t show_mode);
    void (*ui_state)(const char* state_json);
    void (*ui_show)(void);
    void (*ui_hide)(void);
    void (*ui_unhide)(void);
    void (*ui_quit)(void);
    void (*post_show)(void);
    int32_t (*post_files)(const char* paths);
    void (*open_files)(const char* paths);
    int32_t (*open_url)(const char* url);
    void (*web_open)(int32_t kind, const char* url, const char* title);
    void (*notice)(const char* title, const char* body, const char* link);
    void (*chat_new)(int32_t unread);
    void (*ui_test_pair)(const char* code);
    void (*ui_test_flip)(void);
    void (*ui_test_help)(void);
    void (*ui_test_connect)(void);
    void (*ui_test_show)(int32_t index);
    void (*ui_test_close_web)(void);
    void (*ui_snapshot)(const char* picture_path, const char* menu_path);
} zt_window_area;

typedef struct zt_system_area {
    int32_t (*autostart)(int32_t action, char* err, int32_t err_size);
    int32_t (*trash)(const char* path, char* err, int32_t err_size);
} zt_system_area;

typedef struct zt_usb_area {
    int32_t (*list)(zt_usb_iface* out, int32_t capacity);
    int32_t (*write)(int32_t vid, int32_t pid, int32_t num, uint32_t location, const uint8_t* data,
                     int32_t len, int32_t timeout_ms, int32_t* written, char step[64]);
    int32_t (*check)(int32_t vid, int32_t pid, int32_t num, uint32_t location, char node[64],
                     char driver[64]);
} zt_usb_area;

typedef struct zt_pdf_area {
    /* Shares the caller's bytes until close, as zt_pdf_open says. */
    int32_t (*open)(const uint8_t* data, int32_t len, zt_pdf_doc** doc, int32_t* pages);
    /* Reads the caller's file until close, as zt_pdf_open_fd says. */
    int32_t (*open_fd)(int32_t fd, int64_t len, zt_pdf_doc** doc, int32_t* pages);
    int32_t (*size)(zt_pdf_doc* doc, int32_t page, double* width_pt, double* height_pt, int32_t* rotation);
    int32_t (*render)(zt_pdf_doc* doc, int32_t page, int32_t width, int32_t height, double scale,
                      uint8_t* rgba);
    void (*close)(zt_pdf_doc* doc);
} zt_pdf_area;

typedef struct zt_dnssd_area {
    int32_t (*start)(void (*changed)(void), char* err, int32_t err_size);
    int32_t (*list)(zt_dnssd_service* out, int32_t capacity);
    int32_t (*wait)(int32_t timeout_ms);
} zt_dnssd_area;

typedef struct zt_archive_area {
    int32_t (*untar)(const char* archive_path, const char* dest, const char* top, char* what,
                     int32_t what_size);
    int32_t (*zip)(const zt_archive_file* files, int32_t count, int64_t mtime,
                   void (*write)(void* ctx, const uint8_t* data, int32_t len), void* ctx, char* err,
                   int32_t err_size);
} zt_archive_area;

/* The go callbacks of native/bridge.h, for a window layer that is handed
 * them rather than linked against them. */
typedef struct zt_callbacks {
    void (*started)(void);
    void (*window_opened)(void);
    void (*pair)(const char* code);
    void (*help)(void);
    void (*open_chat)(void);
    void (*open_profile)(void);
    void (*print_here)(const char* printer_id, const char* size_key, int32_t flip);
    void (*test_print)(const char* printer_id, const char* size_key, int32_t flip);
    void (*flip)(const char* printer_id, int32_t flip);
    void (*show_mode)(int32_t mode);
    void (*backup_dir)(const char* path);
    void (*drop_files)(const char* paths, int32_t source);
    void (*drop_printer)(const char* printer_id, int32_t by_seller);
    void (*drop_size)(const char* size);
    void (*drop_flip)(int32_t flip);
    void (*drop_proto)(int32_t index);
    void (*pair_open)(int32_t open);
    void (*support)(void);
    void (*add_printer)(const char* address, int32_t anyway);
} zt_callbacks;

/* What the window layer gets from whoever installs it. Both pointers stay
 * valid for the life of the process; log takes one line without its end. */
typedef struct zt_host {
    const zt_callbacks* go;
    void (*log)(const char* line);
} zt_host;

#define ZT_WINDOW_ENTRY "zt_window_entry"
typedef const zt_window_area* (*zt_window_entry_fn)(const zt_host* host);

/* The archive module (libtolvane-archive.so) exports zt_archive_entry alone:
 * it returns the module's table and needs nothing from the program. */
#define ZT_ARCHIVE_ENTRY "zt_archive_entry"
typedef const zt_archive_area* (*zt_archive_entry_fn)(void);

#define ZT_PDF_ENTRY "zt_pdf_entry"
typedef const zt_pdf_area* (*zt_pdf_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
