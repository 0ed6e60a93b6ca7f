/*
 * Expands printf-style format strings with Go's verbs and error markers, and quotes text the way
 * Go does. formatImpl walks the format once, collects flags, width and precision in a Spec and
 * hands each argument to formatOne, which picks a text, integer or float routine by the argument's
 * kind and lets pad apply the width. A mismatch between format and arguments is not reported as a
 * failure: it shows up in the output as a marker starting with "%!". errorfArgs uses the same walk
 * and also keeps the first error given to %w as the cause.
 */
#include "base/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/strings.h"

namespace base {
namespace {

// What stands between the percent sign and the verb. -1 means that no width or precision was
// given, which differs from 0: "%.0f" asks for no decimals, while "%f" gets the default of six.
struct Spec {
    bool minus = false, plus = false, sharp = false, zero = false, space = false;
    int width = -1, precision = -1;
    char verb = 0;
};

// Go's unicode.IsPrint, less the unassigned code points: letters, marks,
// numbers, punctuation, symbols and the ASCII blank.
bool isPrintable(char32_t r) {
    // The ranges below decide what quote copies as it is and what it escapes. Control characters
    // go first, so the next line can accept the rest of ASCII at once.
    if (r < 0x20 || (r >= 0x7F && r <= 0x9F)) return false;
    if (r < 0x7F) return true;
    if (r == 0xA0 || r == 0xAD || r == 0x1680 || r == 0x180E || r == 0x061C || r == 0x06DD || r == 0x070F ||
        r == 0xFEFF || r == 0x202F || r == 0x205F || r == 0x3000)
        return false;
    if (r >= 0x0600 && r <= 0x0605) return false;
    if (r >= 0x2000 && r <= 0x200F) return false;
    if (r >= 0x2028 && r <= 0x202E) return false;
    if (r >= 0x2060 && r <= 0x206F) return false;
    if (r >= 0xD800 && r <= 0xF8FF) return false;  // surrogates and private use
    if (r >= 0xFFF9 && r <= 0xFFFB) return false;
    // Matches the last two code points of every plane, such as U+FFFE, U+FFFF, U+1FFFE and
    // U+1FFFF.
    if ((r & 0xFFFE) == 0xFFFE) return false;        // non-characters
    if (r >= 0xF0000) return false;                  // private use planes
    if (r >= 0xE0000 && r <= 0xE0FFF) return false;  // tags and variation selectors
    return true;
}

// Writes exactly the given count of digits, highest first, with leading zeros: 0xA0 with 4 digits
// gives "00a0". Higher bits that do not fit are dropped.
void appendHex(std::string& out, uint32_t v, int digits) {
    static const char* hex = "0123456789abcdef";
    for (int k = digits - 1; k >= 0; --k) out += hex[(v >> (4 * k)) & 0xF];
}

// Width counts characters, not bytes, so text outside ASCII still lines up. The minus flag wins
// over zeros. Callers pass zeroAllowed as false where zeros would be misread, as in "<nil>" or
// "true". With width 6 and the zero flag, "-42" becomes "-00042".
void pad(std::string& out, std::string_view body, const Spec& s, bool zeroAllowed) {
    int n = static_cast<int>(runeCount(body));
    int fill = s.width > n ? s.width - n : 0;
    if (s.minus) {
        out += body;
        out.append(fill, ' ');
    } else if (s.zero && zeroAllowed) {
        // Zeros go after a sign.
        size_t signLen = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        out += body.substr(0, signLen);
        out.append(fill, '0');
        out += body.substr(signLen);
    } else {
        out.append(fill, ' ');
        out += body;
    }
}

// Takes sign and magnitude separately so that the full range of both int64_t and uint64_t fits one
// parameter.
std::string integerText(uint64_t magnitude, bool negative, const Spec& s) {
    std::string digits;
    int base = (s.verb == 'x' || s.verb == 'X') ? 16 : (s.verb == 'o' ? 8 : (s.verb == 'b' ? 2 : 10));
    // The longest result is 64 binary digits, so to_chars has room for every value and base used
    // here.
    char buf[72];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, base);
    digits.assign(buf, end);
    if (s.verb == 'X')
        for (char& c : digits)
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
    if (s.precision >= 0) {
        // Precision is a minimum count of digits: -42 with precision 5 gives "-00042". Zero with
        // precision 0 has no digits at all.
        if (s.precision == 0 && magnitude == 0) digits.clear();
        while (static_cast<int>(digits.size()) < s.precision) digits.insert(digits.begin(), '0');
    }
    // Built from the inside out: the base mark first, then the sign inserted before it, giving
    // "-0x2a". A minus takes precedence over the plus flag, and plus over space.
    std::string prefix;
    if (s.sharp && base == 16) prefix = s.verb == 'X' ? "0X" : "0x";
    if (negative)
        prefix.insert(0, "-");
    else if (s.plus)
        prefix.insert(0, "+");
    else if (s.space)
        prefix.insert(0, " ");
    return prefix + digits;
}

// Decimal digits without trailing zeros and the position of the decimal point:
// value = 0.d1d2d3... × 10^dp. Zero has no digits.
struct Digits {
    std::string d;
    int dp = 0;
};

// Lets to_chars do the rounding, in scientific form, and takes the result apart. 1250 prints as
// "1.25e+03", so d is "125" and dp is 4, since 0.125 × 10^4 is 1250. A negative significant asks
// for the shortest digits that read back as the same value; otherwise it must be at least 1. v
// must be finite, which floatText sees to.
Digits decimalDigits(double v, int significant) {
    char buf[64];
    std::to_chars_result r =
        significant < 0
            ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
            : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significant - 1);
    std::string_view text(buf, r.ptr - buf);
    size_t e = text.find('e');
    Digits out;
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9') out.d += c;
    int exp = 0;
    std::string_view expText = text.substr(e + 1);
    // from_chars accepts a leading minus but not a plus.
    if (expText[0] == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp);
    while (!out.d.empty() && out.d.back() == '0') out.d.pop_back();
    // The printed exponent counts from after the first digit and dp from before it, hence the + 1.
    // Zero has lost its only digit in the loop above and gets dp 0.
    out.dp = out.d.empty() ? 0 : exp + 1;
    return out;
}

// The digits are already rounded, so this only places them and fills with zeros up to prec. "5"
// with dp -2 and prec 2 gives "5.00e-03". The exponent has at least two digits.
std::string fmtE(const Digits& g, int prec, char e) {
    std::string out;
    out += g.d.empty() ? '0' : g.d[0];
    if (prec > 0) {
        out += '.';
        for (int i = 1; i <= prec; ++i) out += i < static_cast<int>(g.d.size()) ? g.d[i] : '0';
    }
    out += e;
    int exp = g.d.empty() ? 0 : g.dp - 1;
    out += exp < 0 ? '-' : '+';
    exp = std::abs(exp);
    if (exp < 10) out += '0';
    out += std::to_string(exp);
    return out;
}

// Digits outside the stored range read as zeros on either side. "5" with dp -1 and prec 2 takes
// positions -1 and 0 and gives "0.05"; "1" with dp 3 and prec 0 gives "100".
std::string fmtF(const Digits& g, int prec) {
    std::string out;
    int nd = static_cast<int>(g.d.size());
    if (g.dp > 0) {
        for (int i = 0; i < g.dp; ++i) out += i < nd ? g.d[i] : '0';
    } else {
        out += '0';
    }
    if (prec > 0) {
        out += '.';
        for (int i = 0; i < prec; ++i) {
            int k = g.dp + i;
            out += (k >= 0 && k < nd) ? g.d[k] : '0';
        }
    }
    return out;
}

// strconv.FormatFloat for the magnitude of v (sign handled by the caller).
std::string floatMagnitude(double v, char verb, int prec) {
    if (verb == 'f' || verb == 'F') {
        char buf[400];
        auto r = prec < 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                          : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, prec);
        return std::string(buf, r.ptr);
    }
    if (verb == 'e' || verb == 'E') {
        // Precision counts decimals after the point, while decimalDigits counts all digits, so one
        // is added for the digit before the point.
        Digits g = decimalDigits(v, prec < 0 ? -1 : prec + 1);
        int p = prec < 0 ? std::max(0, static_cast<int>(g.d.size()) - 1) : prec;
        return fmtE(g, p, verb);
    }
    // 'g' / 'G'
    bool shortest = prec < 0;
    // At least one significant digit is needed; 0 would ask to_chars for a negative precision.
    if (prec == 0) prec = 1;
    Digits g = decimalDigits(v, shortest ? -1 : prec);
    int nd = static_cast<int>(g.d.size());
    if (shortest) prec = nd;
    int eprec = prec;
    // Trailing zeros were stripped, so a generous precision must not delay the switch to an
    // exponent when the digits already cover the whole integer part.
    if (eprec > nd && nd >= g.dp) eprec = nd;
    // The shortest form switches at a fixed point instead: 123456 has exponent 5 and stays as it
    // is, 1000000 has exponent 6 and becomes "1e+06".
    if (shortest) eprec = 6;
    int exp = g.dp - 1;
    if (exp < -4 || exp >= eprec) {
        if (prec > nd) prec = nd;
        return fmtE(g, prec - 1, verb == 'G' ? 'E' : 'e');
    }
    // From here prec counts significant digits, and the ones past the decimal point are prec - dp.
    // For 0.0001, nd is 1 and dp is -3, so four decimals are written.
    if (prec > g.dp) prec = nd;
    return fmtF(g, std::max(prec - g.dp, 0));
}

// strconv.FormatFloat with fmt's sign flags; precision -1 is the shortest form.
std::string floatText(double v, char verb, int precision, bool plus = false, bool space = false) {
    if (std::isnan(v)) return "NaN";
    std::string sign;
    // signbit and not a comparison with 0, so that negative zero keeps its minus.
    if (std::signbit(v))
        sign = "-";
    else if (plus)
        sign = "+";
    else if (space)
        sign = " ";
    // Positive infinity gets a plus even without the flag, and also in place of the blank that the
    // space flag would give.
    if (std::isinf(v)) return (sign.empty() || sign == " " ? "+" : sign) + "Inf";
    return sign + floatMagnitude(std::fabs(v), verb, precision);
}

// fmt's defaults: %v and %g are shortest, %e and %f have six decimals.
std::string floatVerbText(double v, const Spec& s) {
    char verb = s.verb == 'v' ? 'g' : s.verb;
    int precision = s.precision;
    if (precision < 0 && verb != 'g' && verb != 'G') precision = 6;
    return floatText(v, verb, precision, s.plus, s.space);
}

const char* typeName(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Text:
            return "string";
        case FormatArg::Kind::Int:
            return "int";
        case FormatArg::Kind::Uint:
            return "uint";
        case FormatArg::Kind::Float:
            return "float64";
        case FormatArg::Kind::Bool:
            return "bool";
        case FormatArg::Kind::Err:
            return "*errors.errorString";
    }
    return "?";
}

// The value in its default form, without width or flags, for use inside the "%!" markers. Booleans
// are read through intValue, as in formatOne.
std::string plainText(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Text:
            return std::string(a.text());
        case FormatArg::Kind::Int:
            return std::to_string(a.intValue());
        case FormatArg::Kind::Uint:
            return std::to_string(a.uintValue());
        case FormatArg::Kind::Float:
            return formatFloat(a.floatValue());
        case FormatArg::Kind::Bool:
            return a.intValue() ? "true" : "false";
        case FormatArg::Kind::Err:
            return a.error() ? a.error().text() : "<nil>";
    }
    return "";
}

// A verb that does not suit its argument gives a marker naming type and value, so %d with the text
// "hi" yields "%!d(string=hi)". A nil error has no type to name and yields "%!d(<nil>)".
std::string badVerb(const FormatArg& a, char verb) {
    if (a.kind() == FormatArg::Kind::Err && !a.error()) return std::string("%!") + verb + "(<nil>)";
    return std::string("%!") + verb + "(" + typeName(a) + "=" + plainText(a) + ")";
}

void formatText(std::string& out, std::string_view text, const Spec& s) {
    if (s.verb == 'q') {
        // Cut before quoting, so precision counts characters of the source and can neither split
        // an escape nor lose the closing quote.
        std::string_view t = s.precision >= 0 ? firstRunes(text, s.precision) : text;
        pad(out, quote(t), s, false);
    } else if (s.verb == 'x' || s.verb == 'X') {
        std::string hex;
        for (unsigned char c : text) {
            char buf[3];
            std::snprintf(buf, sizeof buf, s.verb == 'x' ? "%02x" : "%02X", c);
            hex += buf;
        }
        pad(out, hex, s, true);
    } else {
        pad(out, s.precision >= 0 ? firstRunes(text, s.precision) : text, s, true);
    }
}

// Each case returns once it has written its output; a verb the kind does not support breaks out of
// the switch and reaches badVerb at the end.
void formatOne(std::string& out, const FormatArg& a, const Spec& s) {
    using K = FormatArg::Kind;
    char v = s.verb;
    switch (a.kind()) {
        case K::Text:
            if (v == 's' || v == 'v' || v == 'q' || v == 'x' || v == 'X') return formatText(out, a.text(), s);
            break;
        case K::Err:
            if (!a.error()) {
                if (v == 'v' || v == 'w') return pad(out, "<nil>", s, false);
                break;
            }
            if (v == 's' || v == 'v' || v == 'q' || v == 'w' || v == 'x' || v == 'X')
                return formatText(out, a.error().text(), s);
            break;
        case K::Bool:
            if (v == 't' || v == 'v') return pad(out, a.intValue() ? "true" : "false", s, false);
            break;
        case K::Int:
        case K::Uint: {
            bool neg = a.kind() == K::Int && a.intValue() < 0;
            // Negating after the conversion to unsigned is defined for every value: the lowest
            // int64_t gives 9223372036854775808, where negating the signed value would overflow.
            uint64_t mag = a.kind() == K::Uint ? a.uintValue()
                           : neg               ? 0 - static_cast<uint64_t>(a.intValue())
                                               : static_cast<uint64_t>(a.intValue());
            if (v == 'd' || v == 'v' || v == 'x' || v == 'X' || v == 'o' || v == 'b') {
                Spec is = s;
                if (v == 'v') is.verb = 'd';
                // An explicit precision already settles the count of digits, so the zero flag then
                // pads with blanks.
                return pad(out, integerText(mag, neg, is), s, s.precision < 0);
            }
            if (v == 'c' || v == 'q') {
                std::string r;
                appendRune(r, static_cast<char32_t>(mag));
                if (v == 'c') return pad(out, r, s, false);
                std::string q = quote(r);
                // quote escapes the character but puts it in double quotes; the first and last
                // bytes are swapped for single ones.
                q.front() = q.back() = '\'';
                return pad(out, q, s, false);
            }
            break;
        }
        case K::Float:
            if (v == 'v' || v == 'g' || v == 'G' || v == 'e' || v == 'E' || v == 'f' || v == 'F')
                return pad(out, floatVerbText(a.floatValue(), s), s,
                           !std::isinf(a.floatValue()) && !std::isnan(a.floatValue()));
            break;
    }
    out += badVerb(a, v);
}

// next is the argument to use and moves left to right, shared by verbs and stars. wrapped may be
// null, in which case %w just prints the error's text; otherwise it receives a pointer into args,
// which is valid only as long as they are.
std::string formatImpl(std::string_view f, const FormatArg* args, size_t count, const Error** wrapped) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < f.size();) {
        char c = f[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        Spec s;
        for (; i < f.size(); ++i) {
            char fl = f[i];
            if (fl == '-')
                s.minus = true, s.zero = false;
            else if (fl == '+')
                s.plus = true;
            else if (fl == '#')
                s.sharp = true;
            else if (fl == '0')
                s.zero = !s.minus;
            else if (fl == ' ')
                s.space = true;
            else
                break;
        }
        // Reads a width or precision, either as digits or as a star that takes it from the next
        // argument. A star uses up its argument even if that is not an Int, and the target then
        // keeps its value.
        auto number = [&](int& target) {
            if (i < f.size() && f[i] == '*') {
                ++i;
                if (next < count && (args[next].kind() == FormatArg::Kind::Int))
                    target = static_cast<int>(args[next].intValue());
                ++next;
                return;
            }
            int n = 0;
            bool any = false;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') n = n * 10 + (f[i++] - '0'), any = true;
            if (any) target = n;
        };
        number(s.width);
        if (i < f.size() && f[i] == '.') {
            ++i;
            // A point without digits means precision 0, so "%.f" prints no decimals.
            s.precision = 0;
            number(s.precision);
        }
        if (i >= f.size()) {
            out += "%!(NOVERB)";
            break;
        }
        s.verb = f[i++];
        // Handled before the count of arguments is checked, as "%%" uses none.
        if (s.verb == '%') {
            out += '%';
            continue;
        }
        if (next >= count) {
            out += std::string("%!") + s.verb + "(MISSING)";
            continue;
        }
        const FormatArg& a = args[next++];
        // Only the first %w with a real error becomes the cause; later ones are still printed.
        if (s.verb == 'w' && wrapped && a.kind() == FormatArg::Kind::Err && !*wrapped && a.error())
            *wrapped = &a.error();
        formatOne(out, a, s);
    }
    // Unused arguments are listed at the end: "%d" with 1 and 2 gives "1%!(EXTRA int=2)".
    if (next < count) {
        out += "%!(EXTRA ";
        for (size_t k = next; k < count; ++k) {
            if (k > next) out += ", ";
            out += typeName(args[k]);
            out += '=';
            out += plainText(args[k]);
        }
        out += ')';
    }
    return out;
}

}  // namespace

std::string formatArgs(std::string_view f, const FormatArg* args, size_t count) {
    return formatImpl(f, args, count, nullptr);
}

Error errorfArgs(std::string_view f, const FormatArg* args, size_t count) {
    const Error* cause = nullptr;
    std::string text = formatImpl(f, args, count, &cause);
    // cause points into args, so the Error is built here while the caller's arguments still exist.
    return cause ? Error::wrap(std::move(text), *cause) : Error(std::move(text));
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        size_t start = i;
        char32_t r = decodeRune(s, i);
        // decodeRune moves i past what it read. A bad rune of a single byte from 0x80 up is
        // invalid UTF-8 and is shown as that byte, such as \xff; a replacement character really
        // present in the text takes three bytes and is treated like any other.
        if (r == kBadRune && i - start == 1 && static_cast<unsigned char>(s[start]) >= 0x80) {
            out += "\\x";
            appendHex(out, static_cast<unsigned char>(s[start]), 2);
            continue;
        }
        switch (r) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\a':
                out += "\\a";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\v':
                out += "\\v";
                continue;
        }
        if (isPrintable(r)) {
            // Copies the source bytes, so there is no need to encode the rune again.
            out += s.substr(start, i - start);
        } else if (r < 0x20 || r == 0x7F) {
            out += "\\x";
            appendHex(out, r, 2);
        } else if (r < 0x10000) {
            out += "\\u";
            appendHex(out, r, 4);
        } else {
            out += "\\U";
            appendHex(out, r, 8);
        }
    }
    out += '"';
    return out;
}

std::string formatFloat(double v, char verb, int precision) { return floatText(v, verb, precision); }

}  // namespace base
