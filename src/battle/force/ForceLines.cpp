/*
 * Appends a force file's trades to the caller's list, one per line, and stops at the first line
 * that does not parse. Lines read before it stay in the list, which is not cleared here.
 */
#include "battle/force/ForceLines.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

bool ReadForceLines(const std::string& path, std::vector<TForceLine>& lines, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "no force file " + path;
    return false;
  }
  std::uint32_t number = 0;
  for (std::string text; std::getline(file, text);) {
    ++number;
    std::istringstream words(text);
    TForceLine line;
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    std::string rest;
    std::istringstream side(first);
    // Parsing must use up the whole first word, so "1x" is refused as a side, and so is a fourth
    // word.
    if (!(side >> line.side) || !side.eof() || !(words >> line.squadTemplate >> line.count) || (words >> rest) ||
        line.side < 0 || line.side > 1 || line.count == 0 || std::abs(line.count) > 64) {
      error = path + " line " + std::to_string(number) +
              ": not \"side name count\" (side 0 or 1, count 1 to 64, or -64 to -1 to sell)";
      return false;
    }
    lines.push_back(line);
  }
  return true;
}
