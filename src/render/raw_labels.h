// Ready-made printer files: how TSPL is recognised and how many labels a file prints.
#pragma once

#include <array>
#include <string_view>

namespace render {

// Upper case, matched exactly against a file's first word.
inline constexpr std::array<std::string_view, 12> kTsplKeywords = {
    "SIZE",  "CLS",     "GAP",      "BLINE", "DIRECTION", "REFERENCE",
    "SPEED", "DENSITY", "CODEPAGE", "SET",   "OFFSET",    "SHIFT",
};

bool isTsplKeyword(std::string_view word);

// PRINT commands for "tspl", ^XZ for any other kind, in any letter case; at
// least 1. Copy counts inside the commands are not read.
int rawLabels(std::string_view kind, std::string_view bytes);

}  // namespace render
