// The pairing callbacks of the native layer: each copies its text and
// starts one task on the process's record.
#include "app/app.h"
#include "native/bridge.h"

extern "C" {

void goPair(const char* code) {
    std::string typed = code ? code : "";
    app::theApp().tasks.spawn([typed] { app::theApp().pair(typed, std::chrono::seconds(5)); });
}

void goPairOpen(int32_t open) {
    app::theApp().tasks.spawn([open] { app::theApp().set([open](app::App& a) { a.pairOpen = open != 0; }); });
}

}  // extern "C"
