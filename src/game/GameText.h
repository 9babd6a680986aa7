#pragma once
// The game's strings as the front end shows them.
#include <string>

// The text of a string-table tag; "" before the string store is made.
const char16_t* GameString(const char* tag);
// 8-bit text widened as it is, byte for byte.
std::u16string Wide(const char* text);
// UTF-16 text cut to its low bytes (file and folder names the lists hold), at most `limit` of them.
std::string Narrow(const char16_t* text, size_t limit = std::string::npos);
// A string-table text followed by 8-bit text ("<tag's text><tail>").
std::u16string StringWith(const char* tag, const char* tail);
