// The app's calls to the desktop layer. Each has a harmless fallback until
// the desktop start or the agent start installs it, so command-line runs work
// without a window.
#pragma once

#include <string>

#include "base/call.h"
#include "core/config.h"
#include "support/notices.h"

namespace app {

struct DesktopCalls {
    // After every save of the backup state; never makes its caller wait.
    base::Call<void()> stateChanged{[] {}};
    // Opens a link in the system; false when it was not opened.
    base::Call<bool(const std::string& url)> openURL{[](const std::string&) { return false; }};
    base::Call<void()> hideUI{[] {}};
    base::Call<void()> unhideUI{[] {}};
    // Set by startAgent; callers skip them until then.
    base::Call<void(int unread)> chatNew;
    base::Call<void()> pushUI;
    // The count of new notices and the first of them.
    base::Call<void(int count, const support::notice& first)> showNotice;
};

DesktopCalls& desktopCalls();

// The desktop start's values of stateChanged, openURL, hideUI and unhideUI,
// and the lower folders' calls up into the app.
void installDesktopCalls();
// Hands the updater the work pause and the window calls; from then on the
// agent starts also run the update loop. Only the desktop start does this,
// so tests of the agent core run without an updater.
void installUpdateCalls();
// The update loop, once installUpdateCalls has run.
void startUpdater(const core::Config& cfg);

}  // namespace app
