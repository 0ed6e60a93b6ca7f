// Pairing codes as people type them: eight characters of an alphabet
// without I, O, 0 or 1, sent as ABCD-EF23.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// Up to four candidate codes of eight characters, most likely first;
// none when the text cannot be a code. Look-alikes: 1 and I read as L,
// 0 and O are tried as D, then as Q.
std::vector<std::string> normalizeCode(std::string_view typed);
// "ABCDEF23" -> "ABCD-EF23"
std::string displayCode(const std::string& code);

}  // namespace app
