#pragma once
// Helpers the data-layer tests share: the working folder, the user folder, the log.
#include "data/UserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include <filesystem>
#include <string>

namespace datatest {

// Runs the test from another working folder and goes back afterwards.
using ScopedWorkingFolder = testsupport::ScopedWorkingFolder;

// "<Documents>/My Games/Salient", made empty, as start-up leaves it.
inline std::string FreshUserFolder() {
  char path[KERNEL_MAX_PATH];
  UserFilePath("", path);
  std::string folder(path);
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::string LogText() { return testsupport::ReadFileBytes(KernelGetLogPath()); }

// The log written since `mark` (a length of the log taken before).
inline std::string LogSince(size_t mark) {
  std::string log = LogText();
  return mark <= log.size() ? log.substr(mark) : log;
}

}  // namespace datatest
