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

void ParserCountFeedsAndBrackets(const char* data, uint32_t length, uint32_t& feeds, uint32_t& brackets) {
  // Eight bytes at a time: each byte lane of a word counts its matches, up to 255 words
  // before a lane could overflow.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  // 0x01 in each byte of `w` that is zero, 0x00 elsewhere.
  auto zeroBytes = [](uint64_t w) { return (~(((w & kLow7) + kLow7) | w | kLow7)) >> 7; };
  // The eight lanes of at most 255 each, added in 16-bit lanes: four of at most 510, whose
  // sum (at most 2040) cannot wrap as a sum in 8 bits would.
  auto sumLanes = [](uint64_t w) {
    uint64_t pairs = (w & kEvenBytes) + ((w >> 8) & kEvenBytes);
    return static_cast<uint32_t>((pairs * 0x0001000100010001ull) >> 48);
  };
  feeds = 0;
  brackets = 0;
  uint32_t i = 0;
  while (length - i >= 8) {
    uint64_t feedLanes = 0, bracketLanes = 0;
    for (int n = 0; n < 255 && length - i >= 8; ++n, i += 8) {
      uint64_t w;
      std::memcpy(&w, data + i, 8);
      feedLanes += zeroBytes(w ^ (kOnes * '\n'));
      bracketLanes += zeroBytes(w ^ (kOnes * '['));
    }
    feeds += sumLanes(feedLanes);
    brackets += sumLanes(bracketLanes);
  }
  for (; i < length; ++i) {
    feeds += data[i] == '\n';
    brackets += data[i] == '[';
  }
}
