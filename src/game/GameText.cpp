/*
 * Fetches front-end text by tag and converts strings between 8-bit and UTF-16.
 */
#include "game/GameText.h"

#include "data/StringStore.h"
#include "kernel/text/KernelWideText.h"

const char16_t* GameString(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

std::u16string Wide(const char* text) {
  // One unit more leaves room for a terminator: "abc" gets 4, then shrinks to 3.
  std::u16string wide(std::char_traits<char>::length(text) + 1, u'\0');
  KernelAnsiToWide(wide.data(), text);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Narrow(const char16_t* text, size_t limit) {
  std::string narrow;
  // Null text gives an empty string; U+0141 loses its high byte and becomes 'A'.
  for (const char16_t* p = text; p && *p && narrow.size() < limit; ++p) narrow.push_back(static_cast<char>(*p & 0xFF));
  return narrow;
}

std::u16string StringWith(const char* tag, const char* tail) { return GameString(tag) + Wide(tail); }
