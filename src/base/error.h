// Errors as values: empty means no error. An error has a text (the message
// shown or logged unchanged), an optional wrapped cause, and an identity, so a
// fixed error value can be recognised wherever it travels (`err.is(kNotNewer)`).
//
// An Error converts to true when something failed, as Go's `err != nil` does:
// `if (err)` reads "if it failed". Success is spelled `err.ok()`, never `!err`.
//
// Which shape an operation returns:
// - `Error` when it hands back nothing but how it went (a save, a write);
// - `Result<T>` when it hands back a value only on success (a file's bytes, a
//   parsed record);
// - a struct with an `Error` member when the caller needs something whether
//   or not it failed (the printer's status beside a print error, the HTTP
//   status beside a call error, the pages of a job that failed part-way).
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
    // The same error (its text, its cause) that is also recognised as marker,
    // for a class of errors that callers tell apart without losing the cause.
    static Error marked(Error err, Error marker);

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
