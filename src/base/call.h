// A function value through which a lower folder calls up into a higher one.
// Each folder that calls up keeps its calls in one `AppCalls` record of
// Calls, reached through `appCalls()`, which the program installs at start;
// until then each answers its harmless fallback, so command-line runs and
// tests work without the higher folder.
#pragma once

#include <functional>
#include <mutex>
#include <type_traits>

namespace base {

template <class Signature>
class Call;

template <class R, class... Args>
class Call<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    explicit Call(Function fallback = {}) : m_fn(std::move(fallback)) {}

    void set(Function fn) {
        std::lock_guard lock(m_mu);
        m_fn = std::move(fn);
    }
    bool isSet() const {
        std::lock_guard lock(m_mu);
        return static_cast<bool>(m_fn);
    }
    // Runs the function outside the lock, so it may set another Call. One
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

}  // namespace base
