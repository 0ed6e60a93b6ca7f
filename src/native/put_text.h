// Text into a caller's fixed-size buffer of the C seam: cut to fit, always
// ended by a zero. Header-only: the modules link nothing of the program's.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace native {

inline void putText(const std::string& text, char* out, int64_t size) {
    if (!out || size <= 0) return;
    std::strncpy(out, text.c_str(), static_cast<size_t>(size) - 1);
    out[size - 1] = 0;
}

}  // namespace native
