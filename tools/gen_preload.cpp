// Writes the product configuration of data/ in its stored form (see shell/core/PreloadFile.h)
// from its editable text, tools/preload.txt.
//   gen_preload <repository root>           writes data/CORE/PRELOAD.DAT
//   gen_preload <repository root> --check   exits 1 when the file differs from the build
#include "data/UserFile.h"
#include "shell/core/PreloadFile.h"
#include "shell/core/ProductConfig.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--check") != 0)) {
    std::fprintf(stderr, "usage: gen_preload <repository root> [--check]\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  const std::string text = ReadBytes(root / "tools" / "preload.txt");
  CProductConfig config;
  if (!config.ReadText(text.data(), static_cast<uint32_t>(text.size()))) {
    std::fprintf(stderr, "tools/preload.txt lacks PRODUCT or SYSNAME\n");
    return 1;
  }
  const std::string bytes = PreloadEncode(text);
  const std::filesystem::path target = root / "data" / PRODUCT_CONFIG_FILE;
  if (argc == 3) {
    if (ReadBytes(target) == bytes) return 0;
    std::fprintf(stderr, "data/%s differs from what gen_preload builds\n", PRODUCT_CONFIG_FILE);
    return 1;
  }
  std::filesystem::create_directories(target.parent_path());
  CUserFileWriter writer(target.string().c_str());
  if (!writer.File() || std::fwrite(bytes.data(), 1, bytes.size(), writer.File()) != bytes.size() ||
      !writer.Commit()) {
    std::fprintf(stderr, "could not write data/%s\n", PRODUCT_CONFIG_FILE);
    return 1;
  }
  return 0;
}
