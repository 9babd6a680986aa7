#pragma once
// The files of data/ as the art tests see them: listings by extension, the columns of the
// squad file, and the names of files the tests treat apart. Paths are relative to data/,
// "/"-separated, in their case on disk, sorted.
#include "support/TestPaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace artdata {

// The water's cube map: the one DDS file that is not a flat texture.
inline constexpr const char* kWaterCube = "DATA/WATER256.DDS";

// data/ as an absolute path, fixed at the first call (before a test enters the folder).
inline const std::filesystem::path& DataRoot() {
  static const std::filesystem::path root = std::filesystem::absolute(testsupport::SourceDir() + "/data");
  return root;
}

inline std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every file under data/ (below `prefix`, when given) whose extension is one of `extensions`
// (upper case, with the dot), whatever its case on disk.
inline std::vector<std::string> ListDataFiles(std::initializer_list<const char*> extensions, const std::string& prefix = "") {
  const std::filesystem::path& root = DataRoot();
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
    if (relative.rfind(prefix, 0) != 0) continue;
    const std::string extension = Upper(entry.path().extension().string());
    for (const char* wanted : extensions)
      if (extension == wanted) out.push_back(relative);
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline std::string ReadDataFile(const std::string& relative) {
  std::ifstream in(DataRoot() / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The distinct values of a column of DATA/SQUADS.CSV (line 1 a title, line 2 the columns), in
// the order of their first row.
inline std::vector<std::string> SquadColumn(const std::string& column) {
  std::istringstream lines(ReadDataFile("DATA/SQUADS.CSV"));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  auto split = [](const std::string& text) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(text);
    while (std::getline(in, cell, ',')) {
      if (!cell.empty() && cell.back() == '\r') cell.pop_back();
      cells.push_back(cell);
    }
    return cells;
  };
  const std::vector<std::string> names = split(line);
  const auto at = std::find(names.begin(), names.end(), column);
  std::vector<std::string> values;
  if (at == names.end()) return values;
  const std::size_t index = static_cast<std::size_t>(at - names.begin());
  while (std::getline(lines, line)) {
    const std::vector<std::string> cells = split(line);
    if (cells.size() <= index || cells[index].empty()) continue;
    if (std::find(values.begin(), values.end(), cells[index]) == values.end()) values.push_back(cells[index]);
  }
  return values;
}

}  // namespace artdata
