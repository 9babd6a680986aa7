/*
 * Wraps the POSIX file calls for describing, listing, copying, deleting and reading files.
 * Whole-file writes go through COsAtomicFile, so a step that fails before Commit only has to
 * return and the destructor removes the temporary file. The choice between stat and lstat decides
 * whether a link or its target is meant.
 */
#include "platform/os/OsFiles.h"

#include "platform/os/OsAtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

// READONLY looks at the owner's write bit alone, not at whether this process may write. NORMAL is
// set only when no other bit is, and anything but a regular file reports size 0.
OsFileInfo InfoFromStat(const struct stat& st) {
  OsFileInfo info;
  if (S_ISDIR(st.st_mode)) info.attributes |= OS_FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISLNK(st.st_mode)) info.attributes |= OS_FILE_ATTRIBUTE_REPARSE_POINT;
  if (!(st.st_mode & S_IWUSR)) info.attributes |= OS_FILE_ATTRIBUTE_READONLY;
  if (info.attributes == 0) info.attributes = OS_FILE_ATTRIBUTE_NORMAL;
  info.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  info.creationTime = Nanoseconds(st.st_ctim);
  info.lastAccessTime = Nanoseconds(st.st_atim);
  info.lastWriteTime = Nanoseconds(st.st_mtim);
  return info;
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Copies the open source into the atomic file: bytes, permissions and times.
bool CopyInto(int in, const struct stat& st, COsAtomicFile& out) {
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!out.Write(buffer, static_cast<size_t>(n))) return false;
  }
  // The buffer is flushed before the times are set, because a later write would change the
  // last-write time again.
  if (std::fflush(out.File()) != 0 || fchmod(out.Descriptor(), st.st_mode & 07777) != 0) return false;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  return futimens(out.Descriptor(), times) == 0;
}

}  // namespace

bool OsGetFileInfo(const char* path, OsFileInfo& info) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return false;
  info = InfoFromStat(st);
  return true;
}

bool OsGetFileIdentity(const char* path, OsFileIdentity& identity) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return false;
  // An inode number is unique only within its device, so both are needed.
  identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

bool OsGetOpenFileIdentity(std::FILE* file, OsFileIdentity& identity) {
  struct stat st;
  if (!file || fstat(fileno(file), &st) != 0) return false;
  identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

bool OsPathExists(const char* path) {
  struct stat st;
  return path && lstat(path, &st) == 0;
}

// Entries are appended; the caller's vector is not cleared first.
bool OsListFolder(const char* folder, std::vector<OsFolderEntry>& entries) {
  DIR* dir = opendir(folder);
  if (!dir) return false;
  int dirFd = dirfd(dir);
  while (const dirent* d = readdir(dir)) {
    if (IsDotOrDotDot(d->d_name)) continue;
    struct stat st;
    // The look-up is relative to the open folder, so it still works if the folder is renamed
    // during the listing.
    if (fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    entries.push_back({d->d_name, InfoFromStat(st)});
  }
  closedir(dir);
  return true;
}

bool OsListFolderNames(const char* folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder);
  if (!dir) return false;
  while (const dirent* d = readdir(dir)) {
    if (!IsDotOrDotDot(d->d_name)) names.emplace_back(d->d_name);
  }
  closedir(dir);
  return true;
}

bool OsCopyFile(const char* source, const char* destination, bool overwrite) {
  int in = open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // Tested on the open descriptor, so the file checked is the file copied. Folders and devices are
  // refused; a link to a regular file is copied as that file.
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  COsAtomicFile out(destination);
  bool ok = out.File() && CopyInto(in, st, out);
  close(in);
  return ok && out.Commit(overwrite);
}

bool OsWriteFileAtomically(const char* path, const void* data, uint64_t size) {
  COsAtomicFile out(path);
  // Write returns false when the temporary file could not be opened, so the constructor needs no
  // check of its own.
  return out.Write(data, size) && out.Commit();
}

bool OsDeleteFile(const char* path) {
  struct stat st;
  // lstat sees a link to a folder as a link, so it is deleted and not refused.
  if (lstat(path, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(path) == 0;
}

bool OsCreateFolder(const char* path) {
  if (mkdir(path, 0777) == 0) return true;
  struct stat st;
  // errno is read before stat can overwrite it.
  return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool OsRemoveFolder(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return rmdir(path) == 0;
}

std::string OsCurrentFolder() {
  std::vector<char> buffer(4096);
  // A path too long for the buffer gives ERANGE and doubles it, 4096 to 8192 and so on; other
  // errors give ".".
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

OsFileHandle OsOpenFileForRead(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OS_INVALID_FILE;
  struct stat st;
  // Opening a folder for reading succeeds on Linux, so it has to be turned away here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return OS_INVALID_FILE;
  }
  return fd;
}

// Repeats short reads until the size is reached or the file ends. An error midway returns the
// bytes read so far.
uint64_t OsReadFile(OsFileHandle file, void* buffer, uint64_t size) {
  uint64_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = read(file, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  return done;
}

// Seeking past the end succeeds; the next read then returns 0.
bool OsSeekFile(OsFileHandle file, uint64_t offset) {
  return lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

// 0 stands for an empty file and for a failed query alike.
uint64_t OsFileSize(OsFileHandle file) {
  struct stat st;
  return fstat(file, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

void OsCloseFile(OsFileHandle file) {
  if (file != OS_INVALID_FILE) close(file);
}
