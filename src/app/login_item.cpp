#include "app/login_item.h"

#include "app/app.h"
#include "install/autostart.h"

namespace app {

void ensureAutostart(App& a) {
    install::ensureAutostart([&a](const std::string& note) { a.set([&](App& r) { r.note = note; }); });
}

}  // namespace app
