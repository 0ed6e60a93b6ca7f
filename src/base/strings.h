// Text helpers over UTF-8 std::string, with Go's rules where the agent
// depends on them (white space, invalid bytes decode as U+FFFD one by one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

inline constexpr char32_t kBadRune = 0xFFFD;

// Decodes the character at s[i] and moves i past it; an invalid byte is
// kBadRune of width 1.
char32_t decodeRune(std::string_view s, size_t& i);
void appendRune(std::string& out, char32_t r);
size_t runeCount(std::string_view s);
// The first n characters of s.
std::string_view firstRunes(std::string_view s, size_t n);

// ASCII letter case only, as Go's json key folding needs for these keys.
std::string asciiLower(std::string_view s);
bool equalFold(std::string_view a, std::string_view b);
// Removes leading and trailing Unicode white space.
std::string_view trimSpace(std::string_view s);
bool isSpaceRune(char32_t r);
std::vector<std::string> split(std::string_view s, std::string_view sep);

// Text from outside (server answers, file and queue names, tool output) made
// fit for one line of the log or a terminal, where a line break or a control
// character would forge or hide lines: line feed and carriage return become
// \n and \r; other control characters (C0 but tab, DEL, C1) and bytes that
// are not UTF-8 become \xNN, one per byte.
void appendEscaped(std::string& out, std::string_view text);
std::string escapeControls(std::string_view text);

}  // namespace base
