#pragma once
// CKVirtualFile: what file-like objects of other subsystems implement, so that a reader can
// take either a real file or something that stands for one.
#include <cstdint>

class CKVirtualFile {
 public:
  virtual ~CKVirtualFile() = default;
  virtual uint32_t Read(void* buffer, uint32_t size) = 0;
  virtual uint32_t Write(const void* buffer, uint32_t size) = 0;
};
