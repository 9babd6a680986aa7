#include "data/UserFile.h"

#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/KernelUserFolder.h"
#include "platform/os/OsFolders.h"

#include <filesystem>
#include <system_error>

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

bool WriteNamedUserFile(const char* name, const std::string& bytes) {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(name, path)) {
    KernelDebugPrint("Could not write %s: the path is too long", name);
    return false;
  }
  // A first write into a folder the player has not got yet makes it.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(KernelResolvePath(path)).parent_path(), ignored);
  const bool written = WriteWholeUserFile(path, bytes.data(), bytes.size());
  if (!written) KernelDebugPrint("Could not write %s", path);
  return written;
}

// The name the file already has on disk, whatever its case, so the rename replaces it.
CUserFileWriter::CUserFileWriter(const char* path, mode_t mode) : mFile(KernelResolvePath(path).c_str(), mode) {}

bool CUserFileWriter::Commit() { return mFile.Commit(); }
