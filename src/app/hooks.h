// Process-wide function values through which core code reaches the desktop
// layer. Each has a harmless default until the desktop start or the agent
// start installs it, so command-line runs work without a window.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <type_traits>

#include "core/config.h"
#include "support/notices.h"

namespace app {

template <class Signature>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    explicit Hook(Function fallback = {}) : m_fn(std::move(fallback)) {}

    void set(Function fn) {
        std::lock_guard lock(m_mu);
        m_fn = std::move(fn);
    }
    bool isSet() const {
        std::lock_guard lock(m_mu);
        return static_cast<bool>(m_fn);
    }
    // Runs the hook outside its lock, so a hook may install another. A hook
    // that is not set does nothing and answers R's empty value.
    R operator()(Args... args) const {
        Function fn;
        {
            std::lock_guard lock(m_mu);
            fn = m_fn;
        }
        if (fn) return fn(args...);
        if constexpr (!std::is_void_v<R>) return R{};
    }

private:
    mutable std::mutex m_mu;
    Function m_fn;
};

struct Hooks {
    // After every save of the backup state; never makes its caller wait.
    Hook<void()> stateChanged{[] {}};
    // Opens a link in the system; false when it was not opened.
    Hook<bool(const std::string& url)> openURL{[](const std::string&) { return false; }};
    Hook<void()> hideUI{[] {}};
    Hook<void()> unhideUI{[] {}};
    // Set by startAgent; callers skip them until then.
    Hook<void(int unread)> chatNew;
    Hook<void()> pushUI;
    // The count of new notices and the first of them.
    Hook<void(int count, const support::notice& first)> showNotice;
};

Hooks& hooks();

// The desktop start's values of stateChanged, openURL, hideUI and unhideUI.
void installDesktopHooks();
// Hands the updater the work pause and the window hooks; from then on the
// agent starts also run the update loop. Only the desktop start does this,
// so tests of the agent core run without an updater.
void installUpdateHooks();
// The update loop, once installUpdateHooks has run.
void startUpdater(const core::Config& cfg);

}  // namespace app
