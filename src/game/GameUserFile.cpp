/*
 * Reads and writes whole files under names that UserFilePath turns into paths; both directions
 * report failure as false, and a failed write also leaves a debug message.
 */
#include "game/GameUserFile.h"

#include "data/FileBytes.h"
#include "data/UserFile.h"
#include "kernel/KernelReport.h"
#include "kernel/KernelFileSystem.h"

#include <filesystem>
#include <system_error>

bool GameReadUserFile(const char* name, std::vector<char>& bytes, std::size_t maxBytes) {
  // Cleared first, so a name that gets no path leaves no old bytes with the caller.
  bytes.clear();
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(name, path)) return false;
  return ReadWholeFile(path, bytes, maxBytes);
}

bool GameWriteUserFile(const char* name, const std::string& bytes) {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(name, path)) {
    KernelDebugPrint("Could not write %s: the path is too long", name);
    return false;
  }
  // A first write into a folder the player has not got yet makes it.
  std::error_code ignored;
  // An error here does not stop the call; the result comes from the write alone.
  std::filesystem::create_directories(std::filesystem::path(KernelResolvePath(path)).parent_path(), ignored);
  const bool written = WriteWholeUserFile(path, bytes.data(), bytes.size());
  if (!written) KernelDebugPrint("Could not write %s", path);
  return written;
}
