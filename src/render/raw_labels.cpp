/*
 * Recognises TSPL command words, and counts the labels in a ready-made printer file by looking for
 * print commands in an upper-cased copy of its bytes.
 */
#include "render/raw_labels.h"

#include <algorithm>
#include <string>

namespace render {

bool isTsplKeyword(std::string_view word) {
    return std::find(kTsplKeywords.begin(), kTsplKeywords.end(), word) != kTsplKeywords.end();
}

int rawLabels(std::string_view kind, std::string_view bytes) {
    std::string upper(bytes);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The trailing space keeps a longer word such as PRINTER from counting.
    const std::string_view needle = kind == "tspl" ? "PRINT " : "^XZ";
    int count = 0;
    for (size_t at = upper.find(needle); at != std::string::npos; at = upper.find(needle, at + needle.size()))
        ++count;
    return std::max(count, 1);
}

}  // namespace render
