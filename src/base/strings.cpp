#include "base/strings.h"

namespace base {

char32_t decodeRune(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len;
    char32_t r, min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, r = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, r = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, r = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kBadRune;
    }
    if (i + len > s.size()) {
        ++i;
        return kBadRune;
    }
    for (int k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kBadRune;
        }
        r = (r << 6) | (b & 0x3F);
    }
    if (r < min || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) {
        ++i;
        return kBadRune;
    }
    i += len;
    return r;
}

void appendRune(std::string& out, char32_t r) {
    if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kBadRune;
    if (r < 0x80) {
        out += static_cast<char>(r);
    } else if (r < 0x800) {
        out += static_cast<char>(0xC0 | (r >> 6));
        out += static_cast<char>(0x80 | (r & 0x3F));
    } else if (r < 0x10000) {
        out += static_cast<char>(0xE0 | (r >> 12));
        out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (r & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (r >> 18));
        out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (r & 0x3F));
    }
}

size_t runeCount(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) decodeRune(s, i);
    return n;
}

std::string_view firstRunes(std::string_view s, size_t n) {
    size_t i = 0;
    for (size_t k = 0; k < n && i < s.size(); ++k) decodeRune(s, i);
    return s.substr(0, i);
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalFold(std::string_view a, std::string_view b) {
    // Letters outside ASCII fold too (Cyrillic keys are not used, but keep it exact
    // for the two-byte Latin-1 and Cyrillic ranges): compare rune by rune.
    size_t i = 0, j = 0;
    auto fold = [](char32_t r) -> char32_t {
        if (r >= 'A' && r <= 'Z') return r + 32;
        if (r >= 0x410 && r <= 0x42F) return r + 32;
        if (r >= 0x400 && r <= 0x40F) return r + 80;
        if (r >= 0xC0 && r <= 0xDE && r != 0xD7) return r + 32;
        return r;
    };
    while (i < a.size() && j < b.size())
        if (fold(decodeRune(a, i)) != fold(decodeRune(b, j))) return false;
    return i == a.size() && j == b.size();
}

bool isSpaceRune(char32_t r) {
    switch (r) {
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case ' ':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return r >= 0x2000 && r <= 0x200A;
    }
}

std::string_view trimSpace(std::string_view s) {
    size_t start = 0;
    while (start < s.size()) {
        size_t i = start;
        if (!isSpaceRune(decodeRune(s, i))) break;
        start = i;
    }
    size_t end = start, i = start;
    while (i < s.size()) {
        char32_t r = decodeRune(s, i);
        if (!isSpaceRune(r)) end = i;
    }
    return s.substr(start, end - start);
}

std::vector<std::string> split(std::string_view s, std::string_view sep) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        size_t at = s.find(sep, pos);
        if (at == std::string_view::npos) {
            out.emplace_back(s.substr(pos));
            return out;
        }
        out.emplace_back(s.substr(pos, at - pos));
        pos = at + sep.size();
    }
}

void appendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t r = decodeRune(text, i);
        const bool notUtf8 = r == kBadRune && i - start == 1;
        if (r == '\n') {
            out += "\\n";
        } else if (r == '\r') {
            out += "\\r";
        } else if (notUtf8 || (r < ' ' && r != '\t') || (r >= 0x7F && r <= 0x9F)) {
            for (size_t k = start; k < i; ++k) {
                const auto c = static_cast<unsigned char>(text[k]);
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        } else {
            out.append(text, start, i - start);
        }
    }
}

std::string escapeControls(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

}  // namespace base
