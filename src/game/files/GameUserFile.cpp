/*
 * Resolves a name to its path in the user folder for whole-file reads, and passes whole-file
 * writes on, keeping no state.
 */
#include "game/files/GameUserFile.h"

#include "data/FileBytes.h"
#include "data/UserFile.h"

bool GameReadUserFile(const char* name, std::vector<char>& bytes, std::size_t maxBytes) {
  bytes.clear();
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(name, path)) return false;
  return ReadWholeFile(path, bytes, maxBytes);
}

bool GameWriteUserFile(const char* name, const std::string& bytes) { return WriteNamedUserFile(name, bytes); }
