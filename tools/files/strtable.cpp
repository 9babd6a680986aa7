// strtable SOURCE TABLE: converts a UTF-8 string table source into the UTF-16LE table the
// game reads, e.g. strtable data/DATA/TEXT/TEXT0.UTF8 data/DATA/TEXT/TEXT0.TXT
#include "tools/files/StringTableConverter.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: strtable SOURCE TABLE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "strtable: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream source;
  source << in.rdbuf();
  std::string table, error;
  if (!ConvertStringTable(source.str(), table, error)) {
    std::fprintf(stderr, "strtable: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(table.data(), static_cast<std::streamsize>(table.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "strtable: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
