/*
 * Loads a whole file, checking its size against the limit before any memory is taken for it.
 */
#include "data/FileBytes.h"

#include "kernel/files/KernelFile.h"

bool ReadWholeFile(const char* path, std::vector<char>& bytes, std::size_t maxBytes) {
  bytes.clear();
  if (!path) return false;
  CKernelFile file(path);
  if (!file.IsOpen()) return false;
  uint32_t size = file.GetSize();
  if (size > maxBytes) return false;
  bytes.resize(size);
  // An empty file succeeds without a read.
  if (size && file.Read(bytes.data(), size) != size) {
    bytes.clear();
    return false;
  }
  return true;
}
