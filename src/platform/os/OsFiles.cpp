#include "platform/os/OsFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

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

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the open source into a fresh temporary file beside `destination`; its name is
// returned in `tempPath`.
bool CopyToTemporary(int in, const struct stat& st, const std::string& destination, std::string& tempPath) {
  std::string pattern = destination + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int out = mkstemp(name.data());
  if (out < 0) return false;
  tempPath = name.data();
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  if (ok) ok = fchmod(out, st.st_mode & 07777) == 0;
  if (ok) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ok = futimens(out, times) == 0;
  }
  if (close(out) != 0) ok = false;
  if (!ok) unlink(tempPath.c_str());
  return ok;
}

}  // namespace

bool OsGetFileInfo(const char* path, OsFileInfo& info) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return false;
  info = InfoFromStat(st);
  return true;
}

bool OsPathExists(const char* path) {
  struct stat st;
  return path && lstat(path, &st) == 0;
}

bool OsListFolder(const char* folder, std::vector<OsFolderEntry>& entries) {
  DIR* dir = opendir(folder);
  if (!dir) return false;
  int dirFd = dirfd(dir);
  while (const dirent* d = readdir(dir)) {
    if (IsDotOrDotDot(d->d_name)) continue;
    struct stat st;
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
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  std::string temp;
  bool ok = CopyToTemporary(in, st, destination, temp);
  close(in);
  if (!ok) return false;
  if (overwrite) {
    ok = rename(temp.c_str(), destination) == 0;
  } else {
    // A hard link never replaces an existing name, so no check-then-rename race.
    ok = link(temp.c_str(), destination) == 0;
    if (!ok && errno != EEXIST && !OsPathExists(destination)) {
      ok = rename(temp.c_str(), destination) == 0;  // a file system without hard links
    }
  }
  unlink(temp.c_str());
  return ok;
}

bool OsWriteFileAtomically(const char* path, const void* data, uint64_t size) {
  std::string pattern = std::string(path) + ".XXXXXX";
  int out = mkostemp(pattern.data(), O_CLOEXEC);
  if (out < 0) return false;
  bool ok = fchmod(out, 0644) == 0 && WriteAll(out, static_cast<const char*>(data), size) && fsync(out) == 0;
  if (close(out) != 0) ok = false;
  if (ok) ok = rename(pattern.c_str(), path) == 0;
  if (!ok) unlink(pattern.c_str());
  return ok;
}

bool OsDeleteFile(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(path) == 0;
}

bool OsCreateFolder(const char* path) { return mkdir(path, 0777) == 0; }

bool OsRemoveFolder(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return rmdir(path) == 0;
}

std::string OsCurrentFolder() {
  std::vector<char> buffer(4096);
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
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return OS_INVALID_FILE;
  }
  return fd;
}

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

bool OsSeekFile(OsFileHandle file, uint64_t offset) {
  return lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

uint64_t OsFileSize(OsFileHandle file) {
  struct stat st;
  return fstat(file, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

void OsCloseFile(OsFileHandle file) {
  if (file != OS_INVALID_FILE) close(file);
}
