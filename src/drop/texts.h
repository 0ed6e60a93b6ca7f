// The small texts of drop printing: error sentences, label sizes and counts.
#pragma once

#include <string>
#include <string_view>

namespace drop {

// Trimmed, first letter upper-cased (Cyrillic too), full stop added unless it
// already ends in ".", "!" or "?"; empty stays empty.
std::string sentence(std::string_view text);
// ASCII letters upper-cased, everything else kept: printer languages and marks.
std::string asciiUpper(std::string_view s);
// 58×40: each number with at most six significant digits.
std::string sizeText(double widthMm, double heightMm);

enum class pluralForm { One, Few, Many };
// The Russian number rule: 1, 21 one; 2-4, 22-24 few; 0, 5-20, 11-14 many.
pluralForm plural(long long n);
std::string_view pick(long long n, std::string_view one, std::string_view few, std::string_view many);
// "3 этикетки".
std::string labelsText(long long n);

}  // namespace drop
