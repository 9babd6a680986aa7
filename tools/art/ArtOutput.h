#pragma once
// Where an art generator's files go: written under a repository root (folders made as
// needed), or, in check mode, compared byte for byte with the files already there. Every
// generator runs as `<tool> <repository root> [--check]` and ends through Finish.

#include <cstdint>
#include <string>
#include <vector>

class CArtOutput {
 public:
  CArtOutput(std::string root, bool check) : mRoot(std::move(root)), mCheck(check) {}

  void Put(const std::string& relative, const std::vector<std::uint8_t>& bytes);
  void Put(const std::string& relative, const std::string& text);

  bool IsCheck() const { return mCheck; }
  int Written() const { return mWritten; }
  int Differing() const { return mDiffering; }
  // Prints the outcome and returns the exit code: 0 when every file was written or matched,
  // 1 when one differs (check) or could not be written.
  int Finish(const char* tool) const;

 private:
  std::string mRoot;
  bool mCheck;
  int mWritten = 0;
  int mDiffering = 0;
};

// The command line every generator takes: fills `root` and `check`; false (after a usage
// line on stderr) when it is not `<repository root> [--check]`.
bool ArtParseArguments(int argc, char** argv, const char* tool, std::string& root, bool& check);
