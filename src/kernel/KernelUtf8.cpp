/*
 * Turns zero-terminated UTF-16 into UTF-8. The loop joins surrogate pairs into one code point, and
 * Append writes that as one to four bytes. Null text gives an empty string.
 */
#include "kernel/KernelUtf8.h"

#include <cstdint>

namespace {

void Append(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

std::string KernelWideToUtf8(const char16_t* text) {
  std::string out;
  if (!text) return out;
  for (const char16_t* p = text; *p; ++p) {
    uint32_t c = *p;
    // Reading p[1] stays inside the text, since *p is not the terminator; a high surrogate at the
    // very end sees the zero and counts as unpaired.
    if (IsHighSurrogate(c) && IsLowSurrogate(p[1])) {
      // D83D DE00 gives 10000 + F400 + 200 = 1F600 in hex.
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t{p[1]} - 0xDC00);
      ++p;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      // An unpaired surrogate has no valid UTF-8 form, so the replacement character takes its
      // place.
      c = 0xFFFD;
    }
    Append(out, c);
  }
  return out;
}
