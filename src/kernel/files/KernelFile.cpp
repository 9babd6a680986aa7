/*
 * Wraps one read-only OS handle: Open resolves the path, and the other methods test the handle
 * first, so a file that is not open yields zeros.
 */
#include "kernel/files/KernelFile.h"

#include "kernel/files/KernelFileSystem.h"

bool CKernelFile::Open(const char* path) {
  // Closing first releases the old handle, and a null path then leaves the object not open.
  Close();
  if (path) mHandle = OsOpenFileForRead(KernelResolvePath(path).c_str());
  return IsOpen();
}

uint32_t CKernelFile::GetSize() const {
  return IsOpen() ? static_cast<uint32_t>(OsFileSize(mHandle)) : 0;
}

uint32_t CKernelFile::Read(void* buffer, uint32_t size) {
  return IsOpen() ? static_cast<uint32_t>(OsReadFile(mHandle, buffer, size)) : 0;
}

void CKernelFile::Seek(uint32_t offset) {
  if (IsOpen()) OsSeekFile(mHandle, offset);
}

void CKernelFile::Close() {
  if (IsOpen()) OsCloseFile(mHandle);
  mHandle = OS_INVALID_FILE;
}
