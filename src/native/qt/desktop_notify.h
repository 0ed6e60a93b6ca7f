// A desktop notification from a process that has no window, such as a
// second start: org.freedesktop.Notifications on the session bus.
#pragma once

#include <string>

#include <QString>

namespace ztqt {

// False when none could be sent (no session bus, no notification service, no gdbus).
bool notifyDesktop(const QString& title, const QString& body);
// A text as a GVariant string literal, the form gdbus reads its arguments in.
std::string variantString(const QString& text);

}  // namespace ztqt
