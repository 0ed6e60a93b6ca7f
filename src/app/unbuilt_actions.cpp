// Window actions whose work this version of the agent does not have yet
// (diagnostics, support chat and profile, backup folder).
// Each says so to the user instead of doing nothing.
#include "app/app.h"
#include "base/log.h"
#include "native/bridge.h"

namespace {

void notYet(const char* action) {
    base::logf("кнопка «%s»: в этой версии помощника её нет", action);
    // setDrop takes the app lock itself, so it must not run inside set.
    app::theApp().tasks.spawn(
        [] { app::theApp().setDrop("Эта кнопка заработает в следующей версии помощника."); });
}

}  // namespace

extern "C" {

void goHelp(void) { notYet("Помочь с печатью"); }
void goOpenChat(void) { notYet("Чат с Tolvane"); }
void goOpenProfile(void) { notYet("Мои данные"); }
void goSupport(void) { notYet("Чат с поддержкой"); }
void goBackupDir(const char*) { notYet("Выбрать папку…"); }

}  // extern "C"
