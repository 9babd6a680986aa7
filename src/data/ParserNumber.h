#pragma once
// Number reading and writing for data files, always in the C locale whatever the user's
// locale says: a file written on one machine reads the same on every other.
#include <cstddef>
#include <cstdint>

// atoi: blanks, an optional sign, decimal digits; 0 when there are none.
int32_t ParserReadInt(const char* text);
// "%u" / "%x" as scanf reads them; false when no digit follows the blanks and sign.
bool ParserReadUnsigned(const char* text, uint32_t& value);
bool ParserReadHex(const char* text, uint32_t& value);
// atof: blanks, then the longest number there; 0 when there is none.
float ParserReadFloat(const char* text);
// Reads "%f" at `text` after blanks; returns the characters used, 0 when no number is there
// or the number is not a finite float ("nan", "inf", 1e39).
std::size_t ParserScanFloat(const char* text, float& value);
// True when `text` starts with a number that ParserScanFloat refuses for not being finite.
bool ParserIsNonFiniteFloat(const char* text);
// Writes "%f" (six decimals) into `out`; returns `out`.
char* ParserFormatFloat(double value, char* out, std::size_t size);
