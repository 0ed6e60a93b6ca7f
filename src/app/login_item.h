// The login-item check of every desktop start, on the process's record.
#pragma once

namespace app {

class App;

// Registers a missing login item; a switched-off one becomes the note.
void ensureAutostart(App& a);

}  // namespace app
