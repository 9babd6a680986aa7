/*
 * Escapes UTF-16 text into ASCII, turns it back, and wipes secrets from memory. The two directions
 * agree on "^", upper-case hex and a closing blank.
 */
#include "lobby/LobbyText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string.h>

size_t EscapeWideText(std::u16string_view text, char* out, size_t size) {
  if (size == 0) return 0;
  size_t written = 0;
  for (const char16_t unit : text) {
    if (written >= size - 1) break;
    if (unit < 128 && unit != u'\\' && unit != u'%' && unit != u'^') {
      out[written++] = static_cast<char>(unit);
      continue;
    }
    char sequence[8];
    // 0xE9 becomes "^E9 ". The longest sequence, "^FFFF ", takes six characters and a NUL, so
    // eight bytes are enough.
    const int length = std::snprintf(sequence, sizeof sequence, "^%X ", static_cast<unsigned>(unit));
    // A cut sequence would decode as another unit: "^20AC " shortened to "^20" reads back as a
    // blank.
    if (written + static_cast<size_t>(length) > size - 1) continue;
    std::memcpy(out + written, sequence, static_cast<size_t>(length));
    written += static_cast<size_t>(length);
  }
  out[written] = 0;
  return written;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::u16string UnescapeWideText(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '^') {
      out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
      continue;
    }
    uint32_t value = 0;
    size_t next = i + 1;
    // Digits are taken as long as they last, which is why the blank is needed: "^E9a" would read
    // as 0xE9A. The mask keeps the last four, so "^12345" gives 0x2345.
    for (int digit; next < text.size() && (digit = HexDigit(text[next])) >= 0; ++next)
      value = ((value << 4) | static_cast<uint32_t>(digit)) & 0xFFFFu;
    // Only a blank closes a sequence; anything else after the digits is text of its own.
    if (next < text.size() && text[next] == ' ') ++next;
    i = next - 1;
    if (value != 0xFFFFu) out += static_cast<char16_t>(value);
  }
  return out;
}

void WipeText(std::string& text) {
  // Must come before clear(), after which the size is 0 and nothing would be overwritten.
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}
