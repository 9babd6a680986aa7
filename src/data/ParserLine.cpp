#include "data/ParserLine.h"

#include <array>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The bytes that can end a line's text: line feed, carriage return, NUL, and "/" (a comment
// when another follows). One table look-up per byte instead of four tests.
constexpr std::array<bool, 256> kLineStops = [] {
  std::array<bool, 256> stops{};
  stops['\n'] = stops['\r'] = stops['\0'] = stops['/'] = true;
  return stops;
}();

}  // namespace

const char* ParserReadPhysicalLine(const char* p, const char* end, const char*& text, uint32_t& length) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  bool hashLine = false;
  if (p < end && *p == '#') {
    hashLine = true;
    ++p;
    while (p < end && IsBlank(*p)) ++p;
  }
  const char* start = p;
  for (;;) {
    while (p < end && !kLineStops[static_cast<unsigned char>(*p)]) ++p;
    if (p == end || *p != '/') break;
    // On a "#" line "://" is not a comment, so a web address keeps its slashes.
    if (p + 1 < end && p[1] == '/' && !(hashLine && p > start && p[-1] == ':')) break;
    ++p;
  }
  const char* stop = p;
  if (p < end && *p == '\n') {
    ++p;
  } else {
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    p = lf ? static_cast<const char*>(lf) + 1 : end;
  }
  while (stop > start && IsBlank(stop[-1])) --stop;
  text = start;
  length = static_cast<uint32_t>(stop - start);
  return p;
}
