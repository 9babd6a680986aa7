/*
 * Converts zero-terminated text between UTF-8 and UTF-16 one code point at a time. Each direction
 * decodes a character, swaps a malformed one for the replacement character, and passes the result
 * to the append helper of the other encoding. The helpers check nothing themselves, so the
 * decoders must give them only valid code points.
 */
#include "platform/os/OsText.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    // U+1F600 becomes 0xF600 here, which gives the pair 0xD83D 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u16string OsUtf8ToUtf16(const char* utf8) {
  std::u16string out;
  if (!utf8) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    const unsigned char lead = *p;
    int length = 0;
    char32_t c = 0;
    // The smallest value a sequence of this length may carry; anything below it is overlong, such
    // as C0 80 for zero.
    char32_t least = 0;
    if (lead < 0x80) {
      c = lead, length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1F, length = 2, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0F, length = 3, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07, length = 4, least = 0x10000;
    } else {
      out += static_cast<char16_t>(kReplacement);
      ++p;
      continue;
    }
    // Stops at the first byte that is not a continuation, the terminating zero included, so the
    // scan stays inside the text and that byte is decoded afresh.
    int taken = 1;
    while (taken < length && (p[taken] & 0xC0) == 0x80) c = (c << 6) | (p[taken++] & 0x3F);
    if (taken < length || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    AppendUtf16(out, c);
    p += taken;
  }
  return out;
}

std::string OsUtf16ToUtf8(const char16_t* utf16) {
  std::string out;
  if (!utf16) return out;
  for (const char16_t* p = utf16; *p; ++p) {
    char32_t c = *p;
    // p[1] is at worst the terminating zero, so looking ahead is within bounds.
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}
