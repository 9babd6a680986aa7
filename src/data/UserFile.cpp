#include "data/UserFile.h"

#include "kernel/KernelFileSystem.h"
#include "kernel/KernelUserFolder.h"
#include "platform/os/OsFolders.h"

const char* UserFilesFolder() {
  static const std::string folder = std::string("My Games/") + OS_PRODUCT_FOLDER;
  return folder.c_str();
}

bool UserFilePath(const char* name, char (&out)[KERNEL_MAX_PATH]) {
  return KernelUserPath(name, out, UserFilesFolder());
}

bool WriteWholeUserFile(const char* path, const void* bytes, std::size_t size) {
  CUserFileWriter writer(path);
  if (!writer.File() || (size > 0 && std::fwrite(bytes, 1, size, writer.File()) != size)) return false;
  return writer.Commit();
}

// The name the file already has on disk, whatever its case, so the rename replaces it.
CUserFileWriter::CUserFileWriter(const char* path, mode_t mode) : mFile(KernelResolvePath(path).c_str(), mode) {}

bool CUserFileWriter::Commit() { return mFile.Commit(); }
