#include "support/diag_text.h"

#include "base/files.h"
#include "base/strings.h"

namespace support {
namespace {

constexpr size_t kSummaryRunes = 280;

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string doubledBackslashes(std::string_view s) {
    std::string out;
    for (char c : s) {
        out += c;
        if (c == '\\') out += c;
    }
    return out;
}

}  // namespace

std::string scrubHome(std::string_view text, std::string_view home) {
    std::string out(text);
    if (home.size() < 4) return out;
    replaceAll(out, home, "~");
    replaceAll(out, doubledBackslashes(home), "~");
    replaceAll(out, home, "~");
    return out;
}

std::string validUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inBadRun = false;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t r = base::decodeRune(text, i);
        const bool bad = r == base::kBadRune && i - start == 1;
        if (bad && !inBadRun) out += '?';
        if (!bad) out.append(text.substr(start, i - start));
        inBadRun = bad;
    }
    return out;
}

std::string logTail(const std::string& logPath, std::string_view home, size_t limit) {
    auto tail = base::readFileTail(logPath, limit, base::Links::refuse);
    if (!tail) return "";
    return scrubHome(validUTF8(*tail), home);
}

std::string withoutUserInfo(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    const size_t at = url.substr(hostStart, hostEnd - hostStart).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(hostStart + at + 1));
}

std::string maskSecrets(std::string text, const std::vector<Secret>& secrets) {
    for (const auto& s : secrets) replaceAll(text, s.text, s.shown);
    return text;
}

void maskSecrets(base::OrderedJson& doc, const std::vector<Secret>& secrets) {
    if (doc.is_string()) {
        doc = maskSecrets(doc.get<std::string>(), secrets);
    } else if (doc.is_array()) {
        for (auto& item : doc) maskSecrets(item, secrets);
    } else if (doc.is_object()) {
        base::OrderedJson masked = base::OrderedJson::object();
        for (auto& [key, value] : doc.items()) {
            maskSecrets(value, secrets);
            masked[maskSecrets(key, secrets)] = std::move(value);
        }
        doc = std::move(masked);
    }
}

std::string cutSummary(std::string_view text) {
    if (base::runeCount(text) <= kSummaryRunes) return std::string(text);
    return std::string(base::firstRunes(text, kSummaryRunes - 1)) + "…";
}

}  // namespace support
