// Desktop Entry files (the freedesktop key files behind menus and autostart):
// the value quoting of the Exec key, and reading the keys of one group.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace base {

// One Exec argument, double-quoted with `"` `` ` `` `$` `\` escaped and `%`
// doubled, then escaped as a string value. A control character has no
// quoting in the format and is refused.
Result<std::string> execArgument(std::string_view arg);
// The arguments of an Exec value whose string escapes are undone (as
// entryKeys gives it): blanks part them, double quotes group them with
// \" \` \$ \\ escaped inside, and %% is one %; field codes such as %F stay.
std::vector<std::string> execArguments(std::string_view exec);
// A string value: backslash, line feed, tab and carriage return escaped.
std::string entryValue(std::string_view text);
// The keys of group (for example "Desktop Entry") with string escapes
// undone; a later key of the same name wins, other groups are skipped.
std::map<std::string, std::string> entryKeys(std::string_view text, std::string_view group);

}  // namespace base
