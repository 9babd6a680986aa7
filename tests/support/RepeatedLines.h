#pragma once
// Texts of one line repeated, each with its number where the line has a %u: the shapes of text
// that cost a reader the most for their size ("A\n", "[A]\n", "R%u\n"...).
#include <cstddef>
#include <cstdio>
#include <string>

namespace testsupport {

// `line` repeated as often as it fits in `bytes`.
inline std::string RepeatedLines(const char* line, std::size_t bytes) {
  std::string text;
  text.reserve(bytes);
  char buffer[300];
  for (unsigned n = 0;; ++n) {
    const int length = std::snprintf(buffer, sizeof buffer, line, n, n);
    if (length < 0 || text.size() + static_cast<std::size_t>(length) > bytes) return text;
    text.append(buffer, static_cast<std::size_t>(length));
  }
}

}  // namespace testsupport
