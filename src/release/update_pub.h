// The update key built into this program. It is a build constant on purpose:
// a key that a setting could swap would let whoever sets it install their
// own program.
#pragma once

#include <string>
#include <string_view>

namespace release {

// The key file's text, as the build embedded it (generated source).
extern const std::string_view kUpdateKeyText;

// The 32 key bytes, or "" when the build carries no valid key.
std::string updatePub();

}  // namespace release
