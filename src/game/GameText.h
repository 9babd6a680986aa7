#pragma once
// The game's strings as the front end shows them.
#include <string>

// The text of a string-table tag; "" before the string store is made.
const char16_t* GameString(const char* tag);
// 8-bit text widened as it is, byte for byte.
std::u16string Wide(const char* text);
