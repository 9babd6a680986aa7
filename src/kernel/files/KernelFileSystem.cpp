/*
 * Finds the disk spelling of game paths and runs the file operations on the result.
 * KernelResolvePath is the common first step: it tries the path as written, then walks it part by
 * part, asking FindEntryIgnoringCase about each part that is missing. FindFilesInDir resolves only
 * the folder, because KernelMatchWildcard already ignores case in names. SortsBefore orders its
 * listing and also picks between entries that differ only in case. No state is kept between calls,
 * so each one looks at the disk again.
 */
#include "kernel/files/KernelFileSystem.h"

#include "kernel/text/KernelText.h"
#include "platform/os/OsFiles.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Listing order: the upper-cased names byte by byte, then the names as they are.
bool SortsBefore(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char fa = KernelFoldCase(static_cast<unsigned char>(a[i]));
    unsigned char fb = KernelFoldCase(static_cast<unsigned char>(b[i]));
    if (fa != fb) return fa < fb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Reached only by names that differ in case alone: "TOWN" comes before "Town" because 'O' is the
  // smaller byte. This last test makes the order total, so the order in which the disk lists
  // entries never shows in the result.
  return a < b;
}

// Empty parts are dropped, so "a//b/" gives "a" and "b". The leading slash is lost too, which is
// why KernelResolvePath puts it back itself.
std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The entry of `folder` that stands for `part`, or "" when none does.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& part) {
  std::vector<std::string> names;
  // An empty folder means that a relative path is at its first part, so the working folder is
  // listed.
  if (!OsListFolderNames(folder.empty() ? "." : folder.c_str(), names)) return {};
  const std::string* best = nullptr;
  for (const std::string& name : names) {
    if (KernelStricmp(name.c_str(), part.c_str()) == 0 && (!best || SortsBefore(name, *best))) best = &name;
  }
  return best ? *best : std::string();
}

bool IsFolder(const std::string& path) {
  OsFileInfo info;
  return OsGetFileInfo(path.c_str(), info) && (info.attributes & OS_FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string KernelResolvePath(const char* path) {
  if (!path) return {};
  std::string fixed = path;
  std::replace(fixed.begin(), fixed.end(), '\\', '/');
  // An exact spelling wins here, before any folder is listed.
  if (fixed.empty() || OsPathExists(fixed.c_str())) return fixed;

  std::string resolved = fixed[0] == '/' ? "/" : "";
  // Cleared at the first part that matches nothing; the rest is then appended without looking.
  // With only "data" on disk, "DATA/NEW/X.TXT" becomes "data/NEW/X.TXT".
  bool searching = true;
  for (const std::string& part : SplitParts(fixed)) {
    std::string candidate = resolved + part;
    // Only a part missing as written costs a folder listing; "." and ".." are kept as they stand.
    if (searching && part != "." && part != ".." && !OsPathExists(candidate.c_str())) {
      std::string entry = FindEntryIgnoringCase(resolved, part);
      if (entry.empty()) {
        searching = false;
      } else {
        candidate = resolved + entry;
      }
    }
    resolved = candidate + "/";
  }
  // Each pass leaves a slash at the end, which stays only if the caller's path ended in one.
  if (fixed.back() != '/' && resolved.size() > 1) resolved.pop_back();
  return resolved;
}

FILE* OpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  std::string resolved = KernelResolvePath(path);
  // The folder test is needed because on POSIX systems fopen can succeed on a folder in read mode
  // and fail only at the first read.
  if (resolved.empty() || IsFolder(resolved)) return nullptr;
  return std::fopen(resolved.c_str(), mode);
}

bool KernelFileExists(const char* path) {
  if (!path || !*path) return false;
  OsFileInfo info;
  return OsGetFileInfo(KernelResolvePath(path).c_str(), info);
}

bool KernelCopyFile(const char* source, const char* destination, bool overwrite) {
  if (!source || !destination) return false;
  // The destination is resolved as well, so a copy to "SAVE.DAT" where the disk holds "save.dat"
  // targets that file instead of making a second one.
  return OsCopyFile(KernelResolvePath(source).c_str(), KernelResolvePath(destination).c_str(), overwrite);
}

bool KernelDeleteFile(const char* path) {
  return path && OsDeleteFile(KernelResolvePath(path).c_str());
}

bool KernelCreateFolder(const char* path) {
  return path && *path && OsCreateFolder(KernelResolvePath(path).c_str());
}

bool KernelRemoveFolder(const char* path) {
  return path && *path && OsRemoveFolder(KernelResolvePath(path).c_str());
}

uint32_t KernelFileLength(FILE* file) {
  if (!file) return 0;
  return static_cast<uint32_t>(OsFileSize(fileno(file)));
}

int CompareFileTimes(const char* a, const char* b) {
  OsFileInfo infoA, infoB;
  if (!a || !b || !OsGetFileInfo(KernelResolvePath(a).c_str(), infoA) ||
      !OsGetFileInfo(KernelResolvePath(b).c_str(), infoB)) {
    return -2;
  }
  if (infoA.lastWriteTime < infoB.lastWriteTime) return 1;
  if (infoA.lastWriteTime > infoB.lastWriteTime) return -1;
  return 0;
}

// Matches greedily and, on a mismatch, goes back to the last "*" and lets it take one more
// character. Remembering only the last "*" is enough, since a longer run for an earlier one could
// not help. For "*AB" against "aab", 'B' fails on the second 'a', the "*" takes the first 'a', and
// the match then succeeds.
bool KernelMatchWildcard(const char* pattern, const char* name) {
  const char* p = pattern;
  const char* n = name;
  const char* starPattern = nullptr;  // just after the last "*" met
  const char* starName = nullptr;     // where that "*" began to match
  while (*n) {
    if (*p == '*') {
      starPattern = ++p;
      starName = n;
    } else if (*p && (*p == '?' || KernelFoldCase(static_cast<unsigned char>(*p)) ==
                                       KernelFoldCase(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (starPattern) {
      p = starPattern;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // The name is used up here. For "*.*" against "README" the pattern still holds ".*", which is
  // accepted; a bare final dot is not, as at least one "*" must follow it.
  if (*p == '.') {
    const char* rest = p + 1;
    while (*rest == '*') ++rest;
    if (*rest == '\0' && rest > p + 1) return true;  // a final ".*" matches no extension
  }
  return *p == '\0';
}

std::unique_ptr<CKArray<KernelFindData>> FindFilesInDir(const char* pattern, bool skipFolders) {
  auto found = std::make_unique<CKArray<KernelFindData>>(0, 32);
  if (!pattern) return found;
  std::string fixed = pattern;
  std::replace(fixed.begin(), fixed.end(), '\\', '/');
  std::size_t slash = fixed.rfind('/');
  std::string folder = slash == std::string::npos ? "." : fixed.substr(0, slash == 0 ? 1 : slash);
  std::string wildcard = slash == std::string::npos ? fixed : fixed.substr(slash + 1);

  std::vector<OsFolderEntry> entries;
  if (!OsListFolder(KernelResolvePath(folder.c_str()).c_str(), entries)) return found;
  // These point into entries, which must not change until the results are copied out.
  std::vector<const OsFolderEntry*> matches;
  for (const OsFolderEntry& entry : entries) {
    if (skipFolders && (entry.info.attributes & OS_FILE_ATTRIBUTE_DIRECTORY)) continue;
    // A name this long would not fit fileName with its terminator; the memcpy below relies on this
    // test.
    if (entry.name.size() >= KERNEL_MAX_PATH) continue;
    if (KernelMatchWildcard(wildcard.c_str(), entry.name.c_str())) matches.push_back(&entry);
  }
  std::sort(matches.begin(), matches.end(),
            [](const OsFolderEntry* a, const OsFolderEntry* b) { return SortsBefore(a->name, b->name); });

  for (const OsFolderEntry* entry : matches) {
    const uint32_t index = found->addEmpty();
    KernelFindData& data = (*found)[index];
    // Resets the whole entry, so that alternateFileName, which is not set below, is empty.
    data = KernelFindData{};
    data.attributes = entry->info.attributes;
    data.creationTime = entry->info.creationTime;
    data.lastAccessTime = entry->info.lastAccessTime;
    data.lastWriteTime = entry->info.lastWriteTime;
    data.fileSize = entry->info.size;
    std::memcpy(data.fileName, entry->name.c_str(), entry->name.size() + 1);
  }
  return found;
}
