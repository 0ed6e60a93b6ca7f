/* The one interface between the agent's core and its native layer.
 *
 * Only 32-bit integers, pointers and zero-terminated UTF-8 cross it; booleans
 * are 0 or 1. No C++ type and no exception crosses it.
 *
 * Texts, core -> native: the core passes a heap copy that it frees as soon as
 * the call returns, so the native side copies every text it keeps before it
 * returns or hops; it never keeps the pointer.
 * Texts, native -> core: the native side passes a buffer that lives until the
 * callback returns; a missing text is passed as "", never as NULL. Each go
 * callback copies its texts, starts one task for the work and returns at once.
 *
 * "Hop": the function copies its arguments, queues the work onto the main
 * thread (asynchronously, in call order) and returns at once. Work queued
 * before the window exists finds no window and does nothing. */
#ifndef TOLVANE_NATIVE_BRIDGE_H
#define TOLVANE_NATIVE_BRIDGE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Application and window (core -> native) ---- */

/* Runs the native application on the process's main thread; returns when it
 * terminates. quiet 1 = no window at launch. A show mode of 3 or more is
 * taken as 0. ZENTREL_TEST_OFFSCREEN exactly "1" sets the off-screen mode. */
void zt_app_run(int32_t quiet, int32_t show_mode);

/* Hop. Parses the window state document on the main thread and applies it
 * when it is a JSON object and the window exists; anything else is dropped. */
void zt_ui_state(const char* state_json);

/* Hop: show the window. */
void zt_ui_show(void);
/* Hop: hand-off flag on, tray item hidden, window out, no taskbar entry. */
void zt_ui_hide(void);
/* Hop: hand-off flag off, icons back as the show mode says. */
void zt_ui_unhide(void);
/* Hop: ask the application to terminate. */
void zt_ui_quit(void);

/* Caller's thread. Asks the running instance to show its window. */
void zt_post_show(void);

/* Files opened with the program from the file manager ("Open with").
 * Caller's thread: hands the paths (joined by "\n", relative ones taken from
 * the caller's working folder) to the running instance, which drops them as
 * goDropFiles with source 1. Tries again for a few seconds while the
 * instance is not yet listening or does not answer. Returns 1 when a running
 * instance took them; 0 when none did, after telling the desktop (a
 * notification, where one can be sent) which files were not printed. The
 * instance drops files that reach it after that, so they never print. */
int32_t zt_post_files(const char* paths);
/* Before zt_app_run: the paths (joined by "\n") are dropped with goDropFiles
 * and source 1 right after goStarted. */
void zt_open_files(const char* paths);

/* Waits for the main thread; never call it from the main thread.
 * Returns 1 when the URL was opened (always, for a valid URL, off-screen),
 * 0 when the text is no valid URL or the system did not open it. */
int32_t zt_open_url(const char* url);

/* Hop. kind 0 = support chat, 1 = profile page. */
void zt_web_open(int32_t kind, const char* url, const char* title);
/* Hop: a system notification; link may be "". */
void zt_notice(const char* title, const char* body, const char* link);
/* Hop: new support answers arrived. */
void zt_chat_new(int32_t unread);

/* ---- System (core -> native), caller's thread, no interface object ---- */

/* Autostart entry: action 0 status, 1 register, 2 unregister, 3 unregister
 * only an entry that starts this very program or one that is gone. Returns the
 * status (0 not registered, 1 enabled, 2 switched off by the user, 3 entry
 * without its program), or -1 with a message cut to err_size in err. */
int32_t zt_autostart(int32_t action, char* err, int32_t err_size);

/* Moves path to the Trash: 1 moved, 0 failed with a message in err. */
int32_t zt_trash(const char* path, char* err, int32_t err_size);

/* ---- USB (core -> native), caller's thread ---- */

typedef struct zt_usb_iface {
    int32_t vid;       /* device idVendor */
    int32_t pid;       /* device idProduct */
    int32_t cls;       /* bInterfaceClass */
    int32_t num;       /* bInterfaceNumber */
    uint32_t location; /* bus number in the top byte, port path in the nibbles below */
    char serial[128];  /* NUL-terminated UTF-8, "" when unknown */
    char vendor[128];
    char product[128];
} zt_usb_iface;

/* Status values of zt_write and zt_usb_check besides 0: IOKit's return codes,
 * which the core's texts name. The int32_t results carry their 32 bits. */
#define ZT_USB_ERROR 0xE00002BCu
#define ZT_USB_NO_MEMORY 0xE00002BDu
#define ZT_USB_NO_DEVICE 0xE00002C0u
#define ZT_USB_BAD_ARGUMENT 0xE00002C2u
#define ZT_USB_EXCLUSIVE_ACCESS 0xE00002C5u
#define ZT_USB_UNSUPPORTED 0xE00002C7u
#define ZT_USB_IO_ERROR 0xE00002CAu
#define ZT_USB_NOT_PERMITTED 0xE00002E2u
#define ZT_USB_OVERRUN 0xE00002E8u
#define ZT_USB_ABORTED 0xE00002EBu
#define ZT_USB_NOT_RESPONDING 0xE00002EDu
#define ZT_USB_NOT_FOUND 0xE00002F0u
#define ZT_USB_PIPE_STALLED 0xE000404Fu
#define ZT_USB_TRANSACTION_TIMEOUT 0xE0004051u

/* Fills at most capacity records, in enumeration order; returns the count. */
int32_t zt_list(zt_usb_iface* out, int32_t capacity);

/* Writes data to the first bulk-OUT endpoint of the interface with these four
 * values, in chunks of at most 16,384 bytes with timeout_ms each. Returns 0 or
 * a status value; *written counts the bytes accepted; step (64 bytes) names
 * the failing step: "find", "plugin", "interface", "open", "pipe", "write". */
int32_t zt_write(int32_t vid, int32_t pid, int32_t num, uint32_t location, const uint8_t* data, int32_t len,
                 int32_t timeout_ms, int32_t* written, char step[64]);

/* Whether the interface with these four values could be opened and claimed
 * now; nothing is written, detached or kept. Returns 0, or a status value
 * as zt_write does: not permitted (node: the USB device node), exclusive
 * access (driver: the kernel driver holding the interface, "usbfs" when a
 * program claimed it; node: that program's USB device node, or the
 * /dev/usb/lp* node of usblp, which is reported only once the device opens,
 * as a print detaches it), no device. node and driver hold 64 bytes. */
int32_t zt_usb_check(int32_t vid, int32_t pid, int32_t num, uint32_t location, char node[64],
                     char driver[64]);

/* ---- PDF (core -> native), caller's thread; the core keeps one document
 * open at a time (its PDF lock) ---- */

typedef struct zt_pdf_doc zt_pdf_doc;

/* Opens the caller's bytes without copying them: the caller keeps them alive
 * and unchanged until zt_pdf_close. Returns 0 opened (*doc and *pages set),
 * 1 not a readable PDF, 2 locked by a password, ZT_PDF_NO_MODULE when the PDF
 * module did not load. */
#define ZT_PDF_NO_MODULE 3
int32_t zt_pdf_open(const uint8_t* data, int32_t len, zt_pdf_doc** doc, int32_t* pages);

/* Opens the len bytes of the file open as fd, read in small pieces at
 * offsets (pread; the file's own offset is left alone) as the document needs
 * them, so the file's bytes are never mapped into the process. The caller
 * keeps fd open and the file unchanged until zt_pdf_close. Returns as
 * zt_pdf_open does. */
int32_t zt_pdf_open_fd(int32_t fd, int64_t len, zt_pdf_doc** doc, int32_t* pages);

/* Page size in points after rotation (width and height swapped at 90 and
 * 270), rotation normalised into 0..359. Returns 1 when the page exists. */
int32_t zt_pdf_size(zt_pdf_doc* doc, int32_t page, double* width_pt, double* height_pt, int32_t* rotation);

/* Renders the page on white into rgba (width * height * 4 bytes, top row
 * first) at scale dots per point. Returns 1 when the page was drawn. */
int32_t zt_pdf_render(zt_pdf_doc* doc, int32_t page, int32_t width, int32_t height, double scale,
                      uint8_t* rgba);

void zt_pdf_close(zt_pdf_doc* doc);

/* ---- Printers announced on the local network (DNS-SD through the
 * desktop's Avahi daemon), caller's thread ---- */

#define ZT_DNSSD_RAW 0 /* _pdl-datastream._tcp: the raw port itself */
#define ZT_DNSSD_IPP 1 /* _ipp._tcp */
#define ZT_DNSSD_LPD 2 /* _printer._tcp */

typedef struct zt_dnssd_service {
    char name[256];   /* the announced instance name, UTF-8 */
    char address[64]; /* numeric IPv4 address */
    int32_t port;     /* the announced port */
    int32_t kind;     /* ZT_DNSSD_RAW, ZT_DNSSD_IPP or ZT_DNSSD_LPD */
    /* TXT values, "" when absent; longer ones are cut */
    char pdl[1024];    /* "pdl": the MIME types the printer takes */
    char product[256]; /* "product" */
    char ty[256];      /* "ty": the make and model */
    char mfg[128];     /* "usb_MFG" */
} zt_dnssd_service;

/* Starts browsing once; later calls only answer. changed (may be NULL; the
 * first call's is kept) is called from the browser's own thread after each
 * change of the list, and must return at once. Returns 1 while the daemon
 * answers; 0 when there is none, with the reason cut to err_size in err;
 * browsing then starts by itself once a daemon appears on the bus. */
int32_t zt_dnssd_start(void (*changed)(void), char* err, int32_t err_size);

/* Fills at most capacity records with the services resolved now; returns
 * the count. Nothing is asked on the network: the list follows the
 * browser's events. */
int32_t zt_dnssd_list(zt_dnssd_service* out, int32_t capacity);

/* Waits (at most timeout_ms) until the browsers have reported what the
 * network holds now and every found service is resolved. Returns 1 when
 * settled, 0 on time-out. */
int32_t zt_dnssd_wait(int32_t timeout_ms);

/* ---- Archives (core -> native), caller's thread, no interface object.
 * The first call loads libtolvane-archive.so beside the program. ---- */

/* Results of zt_archive_untar; what holds the detail named here. */
#define ZT_ARCHIVE_OK 0
#define ZT_ARCHIVE_FAILED 1   /* unreadable archive, a write refused, no module: the reason */
#define ZT_ARCHIVE_OUTSIDE 2  /* an entry outside top: its stored name */
#define ZT_ARCHIVE_LINK_OUT 3 /* a symbolic link leaving top: its stored name */

/* Unpacks the gzip'd tar at archive_path into dest, a resolved folder: every
 * entry must lie in the folder top (or be "." itself); regular files,
 * folders and symbolic links within top are written, everything else is
 * skipped. Modes are masked (files 0600..0755, folders 0755); owners and
 * attributes are never restored; no link is written or followed on the way.
 * Stops at the first refused entry; what is cut to what_size. */
int32_t zt_archive_untar(const char* archive_path, const char* dest, const char* top, char* what,
                         int32_t what_size);

typedef struct zt_archive_file {
    const char* name; /* UTF-8 path inside the archive */
    const uint8_t* data;
    int32_t len;
} zt_archive_file;

/* A deflated zip of count files, each with mode 0600 and mtime (Unix
 * seconds), handed to write(ctx, ...) in pieces while it is made. Returns 1,
 * or 0 with the reason in err. */
int32_t zt_archive_zip(const zt_archive_file* files, int32_t count, int64_t mtime,
                       void (*write)(void* ctx, const uint8_t* data, int32_t len), void* ctx, char* err,
                       int32_t err_size);

/* ---- Test hooks (core -> native), all hops ---- */

void zt_ui_test_pair(const char* code);
void zt_ui_test_flip(void);
void zt_ui_test_help(void);
void zt_ui_test_connect(void);
void zt_ui_test_show(int32_t index);
/* Closes the web windows as their close buttons do. */
void zt_ui_test_close_web(void);
void zt_ui_snapshot(const char* picture_path, const char* menu_path);

/* ---- Callbacks (native -> core), called on the main thread ---- */

void goStarted(void);
void goWindowOpened(void);
void goPair(const char* code);
void goHelp(void);
void goOpenChat(void);
void goOpenProfile(void);
void goPrintHere(const char* printer_id, const char* size_key, int32_t flip);
void goTestPrint(const char* printer_id, const char* size_key, int32_t flip);
void goFlip(const char* printer_id, int32_t flip);
void goShowMode(int32_t mode);
void goBackupDir(const char* path);
/* paths joined by "\n"; source 1 = taskbar or file manager, 0 = window. */
void goDropFiles(const char* paths, int32_t source);
/* by_seller 1: picked in a list; 0: the window chose it for the seller. */
void goDropPrinter(const char* printer_id, int32_t by_seller);
void goDropSize(const char* size);
void goDropFlip(int32_t flip);
void goDropProto(int32_t index);
void goPairOpen(int32_t open);
void goSupport(void);
/* The address typed or picked in the add-printer dialog; anyway 1 adds a
 * printer that does not answer. */
void goAddPrinter(const char* address, int32_t anyway);

#ifdef __cplusplus
}
#endif

#endif
