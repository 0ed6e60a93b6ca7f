// The desktop side of support: notices to the native layer, the support
// bot's link.
#pragma once

#include "support/notices.h"

namespace app {

class App;

// The showNotice call's value: title, body and a link only when it is a web one.
void showNoticeNatively(int count, const support::notice& first);
// "Чат с поддержкой": the bot's link, or its handle when nothing opens it.
void openSupport(App& a);

}  // namespace app
