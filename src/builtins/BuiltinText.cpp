/*
 * Turns script texts into 32-bit numbers. Both readers take blanks and sign through ReadSign,
 * gather digits in unsigned arithmetic, where overflow wraps by definition, and apply the sign
 * last. Whatever follows the last digit is ignored.
 */
#include "builtins/BuiltinText.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips blanks and reads a sign; true for "-".
bool ReadSign(const char*& p) {
  while (IsSpace(*p)) ++p;
  if (*p == '+' || *p == '-') return *p++ == '-';
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int32_t BuiltinStringToInt(const char* text) {
  const char* p = text;
  bool negative = ReadSign(p);
  uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
  // "-5" gives 0 - 5, which wraps to 4294967291 and reads as -5 when signed; "4294967295" reads as
  // -1.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

bool BuiltinReadHex(const char* text, uint32_t& value) {
  const char* p = text;
  bool negative = ReadSign(p);
  // "0x" counts as a prefix only when a digit follows; "0x" alone reads as the 0.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
  if (HexDigit(*p) < 0) return false;
  uint32_t v = 0;
  for (int d; (d = HexDigit(*p)) >= 0; ++p) v = (v << 4) | static_cast<uint32_t>(d);
  value = negative ? 0u - v : v;
  return true;
}

uint32_t BuiltinColour(const char* text) {
  uint32_t colour = 0;
  // The result can be ignored: a failed read leaves the 0 set above.
  BuiltinReadHex(text, colour);
  return colour;
}
