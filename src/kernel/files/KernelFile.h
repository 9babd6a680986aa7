#pragma once
// CKernelFile: a file opened for reading only, through the path resolver. A file whose open
// failed is simply "not open": its size is 0, it reads 0 bytes and closing it does nothing.
#include "platform/os/OsFiles.h"

#include <cstdint>

class CKernelFile {
 public:
  CKernelFile() = default;
  explicit CKernelFile(const char* path) { Open(path); }
  ~CKernelFile() { Close(); }
  CKernelFile(const CKernelFile&) = delete;
  CKernelFile& operator=(const CKernelFile&) = delete;

  // Opens an existing file (never a folder); closes the one held before. True when open.
  bool Open(const char* path);
  bool IsOpen() const { return mHandle != OS_INVALID_FILE; }
  // The size in bytes (its low 32 bits); 0 when not open.
  uint32_t GetSize() const;
  // Bytes actually read; 0 when not open.
  uint32_t Read(void* buffer, uint32_t size);
  // Moves the read position to `offset` from the start of the file, when open.
  void Seek(uint32_t offset);
  void Close();

 private:
  OsFileHandle mHandle = OS_INVALID_FILE;
};
