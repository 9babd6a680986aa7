#include "data/ParserLine.h"

#include <cstring>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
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
  while (p < end) {
    char c = *p;
    if (c == '\n' || c == '\r' || c == '\0') break;
    // On a "#" line "://" is not a comment, so a web address keeps its slashes.
    if (c == '/' && p + 1 < end && p[1] == '/' && !(hashLine && p > start && p[-1] == ':')) break;
    ++p;
  }
  const char* stop = p;
  const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  p = lf ? static_cast<const char*>(lf) + 1 : end;
  while (stop > start && IsBlank(stop[-1])) --stop;
  text = start;
  length = static_cast<uint32_t>(stop - start);
  return p;
}
