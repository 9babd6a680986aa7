#pragma once
// Texts of one line repeated, each with its number where the line has a %u: the shapes of text
// that cost a reader the most for their size ("A\n", "[A]\n", "R%u\n"...).
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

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

struct TLineShape {
  const char* name;
  const char* line;  // with %u for the line's number where it has one
};

// The shapes of line that cost a text data file's reader the most for their bytes, and `more`.
inline std::vector<TLineShape> CostlyLineShapes(std::initializer_list<TLineShape> more = {}) {
  std::vector<TLineShape> shapes = {
      {"a tag a line", "A\n"},
      {"a chunk a line", "[A]\n"},
      {"a new tag a line", "R%u\n"},
      {"tags with values", "V%u 1\n"},
  };
  shapes.insert(shapes.end(), more);
  return shapes;
}

}  // namespace testsupport
