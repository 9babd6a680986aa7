#pragma once
// Numbers read from script texts. Our own readers, in the C locale, so that a text reads the
// same on every machine and a long number wraps rather than saturating.

#include <cstdint>

// Blanks, an optional sign, then decimal digits up to the first other character; 0 when there
// is no digit. The value wraps to 32 bits as it is read.
int32_t BuiltinStringToInt(const char* text);
// Blanks, an optional sign, an optional "0x", then hexadecimal digits, keeping the low 32
// bits; false (value untouched) when there is no digit.
bool BuiltinReadHex(const char* text, uint32_t& value);
// An ARGB colour written as hexadecimal text; 0 when the text holds no hexadecimal number.
uint32_t BuiltinColour(const char* text);
