#include "data/ParserNumber.h"

#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* SkipSpace(const char* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

// Reads digits of the base into a 64-bit saturated value, as strtoul does before the
// value is narrowed to 32 bits. Returns the characters used after the sign.
const char* ReadDigits(const char* p, int base, uint64_t& value, bool& any) {
  value = 0;
  any = false;
  // Below this no digit can take the value past 64 bits, so the exact test is rarely needed.
  const uint64_t safe = (UINT64_MAX - 15) / uint64_t(base);
  for (;; ++p) {
    int d;
    char c = *p;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    any = true;
    if (value <= safe || value <= (UINT64_MAX - uint64_t(d)) / uint64_t(base)) value = value * uint64_t(base) + uint64_t(d);
    else value = UINT64_MAX;
  }
  return p;
}

bool ReadUnsignedBase(const char* text, int base, uint32_t& value) {
  const char* p = SkipSpace(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    uint64_t v;
    bool any;
    ReadDigits(p + 2, 16, v, any);
    if (any) p += 2;  // "0x" followed by no digit reads as the "0"
  }
  uint64_t v;
  bool any;
  ReadDigits(p, base, v, any);
  if (!any) return false;
  uint32_t narrow = v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
  value = negative ? 0u - narrow : narrow;
  return true;
}

}  // namespace

int32_t ParserReadInt(const char* text) {
  const char* p = SkipSpace(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  uint64_t v;
  bool any;
  ReadDigits(p, 10, v, any);
  // Out of range saturates as strtol does, then keeps the low 32 bits as atoi does.
  uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  if (v > limit) v = limit;
  uint64_t bits = negative ? 0 - v : v;
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

bool ParserReadUnsigned(const char* text, uint32_t& value) { return ReadUnsignedBase(text, 10, value); }
bool ParserReadHex(const char* text, uint32_t& value) { return ReadUnsignedBase(text, 16, value); }

namespace {

// strtod's reading of the number at `text`: the characters used (0: none) and its value.
std::size_t ScanDouble(const char* text, double& value) {
  const char* p = SkipSpace(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  const char* end = p + std::strlen(p);
  double d = 0;
  std::from_chars_result r = std::from_chars(p, end, d, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument || r.ptr == p) return 0;
  // Out of range: the nearest representable value, as strtod gives it.
  if (r.ec == std::errc::result_out_of_range) {
    bool tiny = false;
    for (const char* q = p; q < r.ptr; ++q) {
      if (*q == 'e' || *q == 'E') {
        tiny = q[1] == '-';
        break;
      }
    }
    d = tiny ? 0.0 : __builtin_huge_val();
  }
  value = negative ? -d : d;
  return static_cast<std::size_t>(r.ptr - text);
}

bool IsFiniteFloat(double d) { return d >= -FLT_MAX && d <= FLT_MAX; }

}  // namespace

std::size_t ParserScanFloat(const char* text, float& value) {
  double d = 0;
  std::size_t used = ScanDouble(text, d);
  // "nan", "inf" and numbers past the float range would reach positions and integer
  // conversions: they are no number.
  if (!used || !IsFiniteFloat(d)) return 0;
  value = static_cast<float>(d);
  return used;
}

bool ParserIsNonFiniteFloat(const char* text) {
  double d = 0;
  return ScanDouble(text, d) && !IsFiniteFloat(d);
}

float ParserReadFloat(const char* text) {
  float value = 0;
  return ParserScanFloat(text, value) ? value : 0.0f;
}

char* ParserFormatFloat(double value, char* out, std::size_t size) {
  if (size == 0) return out;
  std::to_chars_result r = std::to_chars(out, out + size - 1, value, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) {
    out[0] = 0;
    return out;
  }
  *r.ptr = 0;
  return out;
}
