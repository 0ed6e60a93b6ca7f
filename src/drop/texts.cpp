/*
 * Shapes the Russian texts shown to the user: sentence case, sizes and counted nouns. pick and
 * labelsText both rest on plural for the form of the noun.
 */
#include "drop/texts.h"

#include "base/format.h"
#include "base/strings.h"

namespace drop {
namespace {

// Enough for the error texts the agent shows: Latin, Latin-1 and Cyrillic.
char32_t upperRune(char32_t r) {
    if (r >= 'a' && r <= 'z') return r - 'a' + 'A';
    // 0xF7 is the division sign, which sits among the small letters and has no capital.
    if (r >= 0xE0 && r <= 0xFE && r != 0xF7) return r - 0x20;
    if (r >= 0x430 && r <= 0x44F) return r - 0x20;
    // These letters lie 0x50 above their capitals, not 0x20: ё, 0x451, becomes 0x401.
    if (r >= 0x450 && r <= 0x45F) return r - 0x50;
    return r;
}

}  // namespace

std::string sentence(std::string_view text) {
    const std::string_view t = base::trimSpace(text);
    if (t.empty()) return "";
    size_t i = 0;
    // decodeRune moves i past the first character, so the rest of the text starts there.
    const char32_t first = base::decodeRune(t, i);
    const char32_t upper = upperRune(first);
    std::string out;
    if (upper == first) {
        out = t;  // an invalid first byte stays as it was
    } else {
        base::appendRune(out, upper);
        out += t.substr(i);
    }
    const char last = out.back();
    if (last != '.' && last != '!' && last != '?') out += '.';
    return out;
}

std::string asciiUpper(std::string_view s) {
    // Bytes outside a to z pass unchanged, which keeps UTF-8 text intact.
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string sizeText(double widthMm, double heightMm) { return base::format("%.6g×%.6g", widthMm, heightMm); }

pluralForm plural(long long n) {
    const long long m10 = n % 10, m100 = n % 100;
    // The last digit decides except for 11 to 14: 21 is One and 22 is Few, but 11 and 12 are Many.
    if (m10 == 1 && m100 != 11) return pluralForm::One;
    if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) return pluralForm::Few;
    return pluralForm::Many;
}

std::string_view pick(long long n, std::string_view one, std::string_view few, std::string_view many) {
    switch (plural(n)) {
        case pluralForm::One:
            return one;
        case pluralForm::Few:
            return few;
        default:
            return many;
    }
}

std::string labelsText(long long n) {
    return std::to_string(n) + " " + std::string(pick(n, "этикетка", "этикетки", "этикеток"));
}

}  // namespace drop
