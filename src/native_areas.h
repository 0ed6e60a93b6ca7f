// The program's native areas.
#pragma once

// Installs the real PDF, USB and system areas and the window module, once,
// before anything calls the bridge.
void installNative();
