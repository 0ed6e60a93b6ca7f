// Failures the seller may not see in the window: a server label that did not
// print, the server out of reach for longer than a minute. They stand in the
// document's warning (the tray's state and tooltip) until a label prints or
// the connection is back, and each run of them sends one desktop notification.
#pragma once

#include <chrono>
#include <string>

namespace app {

class App;

inline constexpr auto kOfflineNotice = std::chrono::minutes(1);
inline constexpr const char* kOfflineWarning = "Нет связи с сервером больше минуты, пробую снова.";

// A server label failed on its printer; why is the doctor's sentence or the
// error's. The status line and the warning take it.
void labelFailed(App& a, const std::string& why);
// A label printed (a server job or a dropped file): the trace counts it and
// the failed label's warning is gone.
void labelPrinted(App& a, const std::string& printerID, int labels);
// A poll failed: the connection is down; after a minute that is a warning.
void pollFailed(App& a);
// A poll succeeded: the connection's warning is gone. Caller holds a.mu.
void connectionBack(App& a);

// The document's "warning": what stands, one line each; "" when all is well.
// Caller holds a.mu.
std::string warningText(const App& a);

}  // namespace app
