#pragma once
// Formatted print into UTF-16 buffers.
//
// The conversions are those of printf, with the wide-text meaning of the text ones:
// "%s" and "%c" take UTF-16 (const char16_t*, a code unit), "%S", "%C", "%hs" and "%hc"
// take 8-bit text and characters, widened byte by byte; "%ls" and "%lc" are UTF-16 again.
// Numbers are printed in the C locale whatever the user's locale is. "%n" writes nothing.

#include <cstdarg>
#include <cstddef>

// The length the formatted text needs, terminator excluded; with count > 0 the text is
// also written, cut to count - 1 code units and terminated.
std::size_t KernelWideFormat(char16_t* dst, std::size_t count, const char16_t* format, va_list args);
