#include "data/UserFile.h"

#include "kernel/KernelFileSystem.h"
#include "kernel/KernelUserFolder.h"
#include "platform/os/OsFolders.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* UserFilesFolder() {
  static const std::string folder = std::string("My Games/") + OS_PRODUCT_FOLDER;
  return folder.c_str();
}

bool UserFilePath(const char* name, char (&out)[KERNEL_MAX_PATH]) {
  return KernelUserPath(name, out, UserFilesFolder());
}

CUserFileWriter::CUserFileWriter(const char* path, mode_t mode) {
  // The name the file already has on disk, whatever its case, so the rename replaces it.
  mPath = KernelResolvePath(path);
  std::string::size_type slash = mPath.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : mPath.substr(0, slash);
  std::string name = slash == std::string::npos ? mPath : mPath.substr(slash + 1);
  std::string pattern = folder + "/." + name + ".XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return;
  mTempPath = pattern;
  if (fchmod(fd, mode) != 0 || !(mFile = fdopen(fd, "wb"))) {
    close(fd);
    unlink(mTempPath.c_str());
    mTempPath.clear();
  }
}

CUserFileWriter::~CUserFileWriter() { Discard(); }

void CUserFileWriter::Discard() {
  if (mFile) {
    std::fclose(mFile);
    mFile = nullptr;
  }
  if (!mTempPath.empty()) {
    unlink(mTempPath.c_str());
    mTempPath.clear();
  }
}

bool CUserFileWriter::Commit() {
  if (!mFile) return false;
  bool ok = std::fflush(mFile) == 0 && !std::ferror(mFile) && fsync(fileno(mFile)) == 0;
  ok = std::fclose(mFile) == 0 && ok;
  mFile = nullptr;
  if (ok) ok = std::rename(mTempPath.c_str(), mPath.c_str()) == 0;
  if (ok) {
    mTempPath.clear();
    return true;
  }
  Discard();
  return false;
}
