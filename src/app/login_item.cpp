#include "app/login_item.h"

#include "app/app.h"
#include "core/data_dir.h"
#include "install/autostart.h"

namespace app {

// The service starts with the system; a login item would start a second agent.
void ensureAutostart(App& a) {
    if (core::serviceMode()) return;
    install::ensureAutostart([&a](const std::string& note) { a.set([&](App& r) { r.note = note; }); });
}

}  // namespace app
