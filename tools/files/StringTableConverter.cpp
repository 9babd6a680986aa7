/*
 * Decodes UTF-8 one code point at a time and appends each as little-endian UTF-16, stopping at the
 * first malformed sequence with its line number in the error.
 */
#include "tools/files/StringTableConverter.h"

#include <cstdint>

namespace {

void Put(std::string& out, uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

}  // namespace

bool ConvertStringTable(const std::string& utf8, std::string& utf16le, std::string& error) {
  utf16le.clear();
  Put(utf16le, 0xFEFF);
  size_t i = 0;
  if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  uint32_t line = 1;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t n;
    if (b < 0x80) { cp = b; n = 1; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; n = 2; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; n = 3; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; n = 4; }
    else { error = "invalid UTF-8 on line " + std::to_string(line); return false; }
    // Checked before the continuation bytes are read, which would otherwise index past the end.
    if (i + n > utf8.size()) { error = "cut UTF-8 sequence on line " + std::to_string(line); return false; }
    for (size_t k = 1; k < n; ++k) {
      auto c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) { error = "invalid UTF-8 on line " + std::to_string(line); return false; }
      cp = cp << 6 | (c & 0x3F);
    }
    // The smallest code point for each length, so overlong forms fail: C0 80 decodes to 0, below
    // the 0x80 that two bytes need.
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      error = "invalid UTF-8 on line " + std::to_string(line);
      return false;
    }
    // Past 16 bits a code point takes two surrogates: U+1F600 less 0x10000 is 0xF600, giving D83D
    // and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      Put(utf16le, 0xD800 | (cp >> 10));
      Put(utf16le, 0xDC00 | (cp & 0x3FF));
    } else {
      Put(utf16le, cp);
    }
    if (cp == '\n') ++line;
    i += n;
  }
  return true;
}
