#pragma once
// Runs a test from inside a folder, for code that reads paths relative to the working folder
// (the game's data root), and goes back to the old folder afterwards.
#include <filesystem>
#include <string>

namespace testsupport {

class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::string& folder) : mOld(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() { std::filesystem::current_path(mOld); }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  std::filesystem::path mOld;
};

}  // namespace testsupport
