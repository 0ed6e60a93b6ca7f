/*
 * Connects the core to the native areas by collecting the go callbacks in one table and installing
 * all the modules through the seam in a single call. The table has static lifetime because its
 * address is what gets handed over.
 */
#include "native_areas.h"

#include "core/data_dir.h"
#include "native/bridge.h"
#include "native/dnssd/dnssd_area.h"
#include "native/loader/archive_loader.h"
#include "native/loader/pdf_loader.h"
#include "native/loader/window_loader.h"
#include "native/seam.h"
#include "native/system/system_area.h"
#include "native/usb/usb_area.h"

namespace {

// The core's go callbacks, handed to the window module.
const zt_callbacks kCallbacks = {
    .started = goStarted,
    .window_opened = goWindowOpened,
    .pair = goPair,
    .help = goHelp,
    .open_chat = goOpenChat,
    .open_profile = goOpenProfile,
    .print_here = goPrintHere,
    .test_print = goTestPrint,
    .flip = goFlip,
    .show_mode = goShowMode,
    .backup_dir = goBackupDir,
    .drop_files = goDropFiles,
    .drop_printer = goDropPrinter,
    .drop_size = goDropSize,
    .drop_flip = goDropFlip,
    .drop_proto = goDropProto,
    .pair_open = goPairOpen,
    .support = goSupport,
    .add_printer = goAddPrinter,
};

}  // namespace

// Service mode is read once, at this call, so it must be settled beforehand; changing it later
// does not swap the window module. Both window variants receive the same callbacks.
void installNative() {
    native::install({
        .pdf = native::pdfModule(),
        .usb = native::realUsb(),
        .window = core::serviceMode() ? native::noWindow(&kCallbacks) : native::windowModule(&kCallbacks),
        .system = native::realSystem(),
        .dnssd = native::realDnssd(),
        .archive = native::archiveModule(),
    });
}
