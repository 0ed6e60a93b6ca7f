/*
 * Reads a typed label size strictly from left to right. parseSize moves one index through the
 * helpers, which advance it past what they accept, and the size counts only if the index ends at
 * the end of the text.
 */
#include "render/label_size.h"

#include <charconv>
#include <optional>
#include <string>

namespace render {
namespace {

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skipSpace(std::string_view s, size_t& i) {
    while (i < s.size() && isAsciiSpace(s[i])) ++i;
}

size_t skipDigits(std::string_view s, size_t i) {
    while (i < s.size() && isDigit(s[i])) ++i;
    return i;
}

// Digits, optionally a point or comma and more digits.
std::optional<double> readNumber(std::string_view s, size_t& i) {
    const size_t start = i;
    size_t end = skipDigits(s, i);
    if (end == start) return std::nullopt;
    // A point or comma belongs to the number only with a digit after it: "58.x40" stops at the
    // point, where no separator is found.
    if (end + 1 < s.size() && (s[end] == '.' || s[end] == ',') && isDigit(s[end + 1]))
        end = skipDigits(s, end + 1);
    std::string text(s.substr(start, end - start));
    // from_chars knows only the point as a decimal mark.
    for (char& c : text)
        if (c == ',') c = '.';
    double value = 0;
    // A number too large for a double leaves value at 0, which parseSize then reports as out of
    // range.
    std::from_chars(text.data(), text.data() + text.size(), value);
    i = end;
    return value;
}

// Latin x, Cyrillic х, the sign × or an asterisk, in either letter case.
bool readSeparator(std::string_view s, size_t& i) {
    // The last three are two-byte UTF-8 sequences, compared and skipped whole.
    for (std::string_view sep : {"x", "X", "*", "\xD1\x85", "\xD0\xA5", "\xC3\x97"}) {
        if (s.substr(i, sep.size()) == sep) {
            i += sep.size();
            return true;
        }
    }
    return false;
}

}  // namespace

parsedSize parseSize(std::string_view text) {
    size_t i = 0;
    skipSpace(text, i);
    auto width = readNumber(text, i);
    if (!width) return {};
    skipSpace(text, i);
    if (!readSeparator(text, i)) return {};
    skipSpace(text, i);
    auto height = readNumber(text, i);
    if (!height) return {};
    skipSpace(text, i);
    if (i != text.size()) return {};
    // Reached only when the whole text has the form of a size, so outOfRange never marks plain
    // garbage.
    if (*width < 10 || *width > 120 || *height < 10 || *height > 300) return {.outOfRange = true};
    return {true, *width, *height, 2};
}

}  // namespace render
