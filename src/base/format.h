// Printf-style formatting with the verbs and outputs of Go's fmt:
// %s %v %d %q %w %x %X %c %e %f %g, flags - + # 0 and blank, width and
// precision (both counted in characters, not bytes), %% and Go's
// %!verb(type=value) / %!verb(MISSING) marks for mismatches.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/error.h"

namespace base {

class FormatArg {
public:
    enum class Kind { Text, Int, Uint, Float, Bool, Err };

    FormatArg(std::string_view s) : m_kind(Kind::Text), m_text(s) {}
    FormatArg(const std::string& s) : m_kind(Kind::Text), m_text(s) {}
    FormatArg(const char* s) : m_kind(Kind::Text), m_text(s ? s : "") {}
    FormatArg(bool b) : m_kind(Kind::Bool), m_int(b) {}
    template <std::signed_integral T>
    FormatArg(T v) : m_kind(Kind::Int), m_int(v) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) FormatArg(T v) : m_kind(Kind::Uint), m_uint(v) {}
    FormatArg(double v) : m_kind(Kind::Float), m_float(v) {}
    FormatArg(const Error& e) : m_kind(Kind::Err), m_err(&e) {}

    Kind kind() const { return m_kind; }
    std::string_view text() const { return m_text; }
    int64_t intValue() const { return m_int; }
    uint64_t uintValue() const { return m_uint; }
    double floatValue() const { return m_float; }
    const Error& error() const { return *m_err; }

private:
    Kind m_kind;
    std::string_view m_text;
    int64_t m_int = 0;
    uint64_t m_uint = 0;
    double m_float = 0;
    const Error* m_err = nullptr;
};

std::string formatArgs(std::string_view format, const FormatArg* args, size_t count);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(fmt, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return formatArgs(fmt, list, sizeof...(Args));
    }
}

// An error with the formatted text; the first Error given for a %w stays
// attached as its recognisable cause.
Error errorfArgs(std::string_view format, const FormatArg* args, size_t count);

template <class... Args>
Error errorf(std::string_view fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return errorfArgs(fmt, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return errorfArgs(fmt, list, sizeof...(Args));
    }
}

// Go's strconv.Quote: double quotes, backslash escapes, printable characters kept.
std::string quote(std::string_view s);
// Go's %v / strconv 'g' -1 text of a float: the shortest exact form.
std::string formatFloat(double v, char verb = 'g', int precision = -1);

}  // namespace base
