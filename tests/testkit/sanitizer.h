// Whether this test program runs under a sanitizer, whose shadow memory and
// reserved address space make a process's own figures meaningless.
#pragma once

namespace testkit {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizer = true;
#else
inline constexpr bool kSanitizer = false;
#endif

}  // namespace testkit
