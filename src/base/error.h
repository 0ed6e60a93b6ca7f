// Errors as values: empty means no error. An error has a text (the message
// shown or logged unchanged), an optional wrapped cause, and an identity, so a
// fixed error value can be recognised wherever it travels (`err.is(kNotNewer)`).
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace base {

class [[nodiscard]] Error {
public:
    Error() = default;
    explicit Error(std::string text);
    // A new error with its own text that keeps cause as the recognisable cause.
    static Error wrap(std::string text, Error cause);

    explicit operator bool() const { return m_rep != nullptr; }
    bool ok() const { return m_rep == nullptr; }
    // The text, or "" when there is no error.
    const std::string& text() const;
    const Error& cause() const;
    // True when this error, or one it wraps, is `target` itself (a copy of it).
    bool is(const Error& target) const;

private:
    struct Rep;
    std::shared_ptr<const Rep> m_rep;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(std::move(e)); }
inline std::unexpected<Error> fail(std::string text) {
    return std::unexpected<Error>(Error(std::move(text)));
}

}  // namespace base
