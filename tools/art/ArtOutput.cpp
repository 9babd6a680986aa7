/*
 * Writes generated files, or compares them with those on disk, and turns the outcome into an exit
 * code. Put reports each failure as it happens and counts it; Finish only reads the counters, so
 * it must come after the last Put.
 */
#include "tools/art/ArtOutput.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

void CArtOutput::Put(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
  const std::string path = mRoot + "/" + relative;
  if (mCheck) {
    // A missing file reads as empty, and no output is empty.
    if (ReadAll(path) != bytes) {
      std::fprintf(stderr, "differs: %s\n", relative.c_str());
      ++mDiffering;
    }
    return;
  }
  // The error is ignored here because a folder that could not be made shows up as a failed open
  // below.
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    ++mDiffering;
  }
  if (f) std::fclose(f);
  ++mWritten;
}

void CArtOutput::Put(const std::string& relative, const std::string& text) {
  // The bytes go out as they are, with no line-end translation, so both modes see the same
  // content.
  Put(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

int CArtOutput::Finish(const char* tool) const {
  if (mCheck) {
    if (mDiffering) return 1;
    std::printf("%s: every file is up to date\n", tool);
    return 0;
  }
  std::printf("%s: %d files written\n", tool, mWritten);
  return mDiffering ? 1 : 0;
}

bool ArtParseArguments(int argc, char** argv, const char* tool, std::string& root, bool& check) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--check") != 0)) {
    std::fprintf(stderr, "usage: %s <repository root> [--check]\n", tool);
    return false;
  }
  root = argv[1];
  // A third argument other than --check was refused above, so the count alone decides.
  check = argc == 3;
  return true;
}
