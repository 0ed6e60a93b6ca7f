// The printer set-up callbacks of the native layer: each copies its texts
// and starts one task on the process's record.
#include "app/printer_setup.h"
#include "native/bridge.h"

namespace {

std::string copied(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" {

void goPrintHere(const char* id, const char* size, int32_t flip) {
    app::theApp().tasks.spawn(
        [p = copied(id), t = copied(size), flip] { app::printHere(app::theApp(), p, t, flip != 0); });
}

void goTestPrint(const char* id, const char* size, int32_t flip) {
    app::theApp().tasks.spawn(
        [p = copied(id), t = copied(size), flip] { app::testPrint(app::theApp(), p, t, flip != 0); });
}

void goFlip(const char* id, int32_t flip) {
    app::theApp().tasks.spawn([p = copied(id), flip] { app::saveFlip(app::theApp(), p, flip != 0); });
}

}  // extern "C"
