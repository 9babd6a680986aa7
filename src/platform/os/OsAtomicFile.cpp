/*
 * Writes a file under a temporary name and gives it the real name only once its bytes are on disk.
 * A non-empty mTempPath means there is still a temporary name to remove; Commit clears it after a
 * rename, and Discard, which the destructor also runs, acts on whatever is left. The functions at
 * the end find such names again by their prefix and length.
 */
#include "platform/os/OsAtomicFile.h"

#include "platform/os/OsFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kRandomLength = 6;  // what mkostemp puts in place of "XXXXXX"

std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

COsAtomicFile::COsAtomicFile(const char* path, mode_t mode) : mPath(path ? path : "") {
  if (mPath.empty()) return;
  // The temporary file shares the destination's folder because rename and link cannot cross file
  // systems.
  std::string pattern = FolderOf(mPath) + "/" + OS_ATOMIC_TEMP_PREFIX + "XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return;
  mTempPath = pattern;
  // mkostemp creates the file for its owner only; fchmod sets the wanted mode exactly, without the
  // umask.
  if (fchmod(fd, mode) != 0 || !(mFile = fdopen(fd, "wb"))) {
    close(fd);
    unlink(mTempPath.c_str());
    mTempPath.clear();
  }
}

COsAtomicFile::~COsAtomicFile() { Discard(); }

int COsAtomicFile::Descriptor() const { return mFile ? fileno(mFile) : -1; }

bool COsAtomicFile::Write(const void* data, size_t size) {
  return mFile && (size == 0 || std::fwrite(data, 1, size, mFile) == size);
}

void COsAtomicFile::Discard() {
  if (mFile) {
    std::fclose(mFile);
    mFile = nullptr;
  }
  if (!mTempPath.empty()) {
    unlink(mTempPath.c_str());
    mTempPath.clear();
  }
}

bool COsAtomicFile::Commit(bool replace) {
  if (!mFile) return false;
  // fsync covers only what has left the stream's buffer, so fflush comes first.
  bool ok = std::fflush(mFile) == 0 && !std::ferror(mFile) && fsync(fileno(mFile)) == 0;
  // fclose stands before "&& ok" so that the stream is closed even after a failed flush.
  ok = std::fclose(mFile) == 0 && ok;
  mFile = nullptr;
  if (ok && replace) {
    ok = rename(mTempPath.c_str(), mPath.c_str()) == 0;
    if (ok) mTempPath.clear();
  } else if (ok) {
    // A hard link never replaces an existing name, so no check-then-rename race.
    ok = link(mTempPath.c_str(), mPath.c_str()) == 0;
    if (!ok && errno != EEXIST && !OsPathExists(mPath.c_str())) {
      ok = rename(mTempPath.c_str(), mPath.c_str()) == 0;  // a file system without hard links
      if (ok) mTempPath.clear();
    }
  }
  Discard();
  return ok;
}

bool OsIsAtomicLeftover(const char* name) {
  const size_t prefix = std::strlen(OS_ATOMIC_TEMP_PREFIX);
  return name && std::strncmp(name, OS_ATOMIC_TEMP_PREFIX, prefix) == 0 &&
         std::strlen(name) == prefix + kRandomLength;
}

// Names alone decide, so run this while no COsAtomicFile is open below the folder. A subfolder
// that cannot be listed counts as 0.
unsigned OsRemoveAtomicLeftovers(const char* folder) {
  std::vector<OsFolderEntry> entries;
  if (!folder || !OsListFolder(folder, entries)) return 0;
  unsigned removed = 0;
  for (const OsFolderEntry& entry : entries) {
    const std::string path = std::string(folder) + "/" + entry.name;
    if (entry.info.attributes & OS_FILE_ATTRIBUTE_REPARSE_POINT) continue;
    if (entry.info.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) {
      removed += OsRemoveAtomicLeftovers(path.c_str());
    } else if (OsIsAtomicLeftover(entry.name.c_str()) && OsDeleteFile(path.c_str())) {
      ++removed;
    }
  }
  return removed;
}
