/*
 * Orders release versions by splitting each into numbers and a tag, then comparing the numbers
 * piece by piece and the tags last. Malformed text is never an error: a piece that cannot be read
 * counts as 0.
 */
#include "release/version.h"

#include <charconv>

#include "base/strings.h"

namespace release {
namespace {

// A piece that is not a whole signed decimal in range counts as 0.
int64_t pieceValue(std::string_view piece) {
    int64_t value = 0;
    std::string_view digits = piece;
    // from_chars takes a minus sign but no plus, so the plus is dropped first.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end test refuses pieces read only in part, such as "3x".
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 0;
    return value;
}

int byteOrder(std::string_view a, std::string_view b) {
    int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

VersionParts split(std::string_view version) {
    std::string_view text = base::trimSpace(version);
    if (text.starts_with('v')) text.remove_prefix(1);
    VersionParts parts;
    std::string_view core = text;
    // Cutting at the first dash keeps minus signs out of the core, so the numbers are never
    // negative.
    if (size_t dash = text.find('-'); dash != std::string_view::npos) {
        core = text.substr(0, dash);
        parts.tag = std::string(text.substr(dash + 1));
    }
    while (true) {
        size_t dot = core.find('.');
        // Runs at least once, so even an empty version yields one 0.
        parts.numbers.push_back(pieceValue(core.substr(0, dot)));
        if (dot == std::string_view::npos) break;
        core.remove_prefix(dot + 1);
    }
    return parts;
}

int Compare(std::string_view a, std::string_view b) {
    VersionParts pa = split(a), pb = split(b);
    size_t n = std::max(pa.numbers.size(), pb.numbers.size());
    for (size_t i = 0; i < n; ++i) {
        // Missing pieces count as 0, which makes "2" equal "2.0.0".
        int64_t x = i < pa.numbers.size() ? pa.numbers[i] : 0;
        int64_t y = i < pb.numbers.size() ? pb.numbers[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    if (pa.tag == pb.tag) return 0;
    if (pa.tag.empty()) return 1;
    if (pb.tag.empty()) return -1;
    // Tags compare as text, so "rc10" comes before "rc9".
    return byteOrder(pa.tag, pb.tag);
}

}  // namespace release
