#include "app/pair_code.h"

#include "base/strings.h"

namespace app {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr size_t kCodeLength = 8;
constexpr size_t kMostCandidates = 4;

// Upper case as a full Unicode mapping gives it for the characters that
// matter here: the two non-ASCII letters whose capitals are Latin letters.
char32_t upper(char32_t r) {
    if (r >= 'a' && r <= 'z') return r - 'a' + 'A';
    if (r == U'ı') return 'I';
    if (r == U'ſ') return 'S';
    return r;
}

bool separator(char32_t r) {
    return base::isSpaceRune(r) || r == '-' || r == '.' || r == '_' || r == U'–' || r == U'—';
}

std::u32string cleaned(std::string_view typed) {
    std::u32string out;
    for (size_t i = 0; i < typed.size();) {
        char32_t r = upper(base::decodeRune(typed, i));
        if (separator(r)) continue;
        // Runs after upper(), so a small i and the dotless ı end up as L too.
        out += (r == '1' || r == 'I') ? U'L' : r;
    }
    return out;
}

}  // namespace

std::vector<std::string> normalizeCode(std::string_view typed) {
    const std::u32string text = cleaned(typed);
    // Counts characters, not bytes: "ABCD-EF2Ж" passes with eight and is turned away at the
    // alphabet test.
    if (text.size() != kCodeLength) return {};
    std::vector<std::string> candidates{""};
    for (char32_t r : text) {
        // D goes before Q for each candidate, which keeps the order: "0O" gives DD, DQ, QD, QQ.
        if (r == '0' || r == 'O') {
            std::vector<std::string> doubled;
            for (const auto& c : candidates) {
                doubled.push_back(c + 'D');
                doubled.push_back(c + 'Q');
            }
            candidates = std::move(doubled);
        } else if (r < 0x80 && kAlphabet.find(static_cast<char>(r)) != std::string_view::npos) {
            for (auto& c : candidates) c += static_cast<char>(r);
        } else {
            return {};
        }
        // A third look-alike would make eight; "A000" keeps ADDD, ADDQ, ADQD and ADQQ.
        if (candidates.size() > kMostCandidates) candidates.resize(kMostCandidates);
    }
    return candidates;
}

// Needs at least four characters, since substr throws when it starts past the end.
std::string displayCode(const std::string& code) { return code.substr(0, 4) + "-" + code.substr(4); }

}  // namespace app
