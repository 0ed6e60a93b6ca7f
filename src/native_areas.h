// The program's native areas.
#pragma once

// Installs the real PDF and USB areas and the window module, once, before
// anything calls the bridge. The system area is not built yet: autostart and
// trash answer with a failure that says so.
void installNative();
