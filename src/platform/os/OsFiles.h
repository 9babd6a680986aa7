#pragma once
// Files and folders of the local file system, with paths used exactly as given. Finding a
// name without regard to case is the kernel's resolver's work (kernel/files/KernelFileSystem.h);
// game code goes through the kernel, never straight to this layer.
//
// Nothing here follows a symbolic link on behalf of a bulk operation: listings describe a
// link as a link, deleting a link deletes the link, and removing a folder never enters one.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Attribute bits of a listing entry, with the values the game's code tests.
inline constexpr uint32_t OS_FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr uint32_t OS_FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t OS_FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr uint32_t OS_FILE_ATTRIBUTE_REPARSE_POINT = 0x400;  // a symbolic link

struct OsFileInfo {
  uint32_t attributes = 0;
  uint64_t size = 0;
  // Nanoseconds since 1970. Linux keeps no creation time everywhere: the status-change
  // time stands in for it.
  int64_t creationTime = 0;
  int64_t lastAccessTime = 0;
  int64_t lastWriteTime = 0;
};

struct OsFolderEntry {
  std::string name;
  OsFileInfo info;
};

// Which file a path or an open stream stands for: two equal identities are one file, under
// whatever name. A renamed file keeps its identity; a file made anew under the old name has
// another.
struct OsFileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const OsFileIdentity&) const = default;
};
// False when nothing is there (links are followed).
bool OsGetFileIdentity(const char* path, OsFileIdentity& identity);
bool OsGetOpenFileIdentity(std::FILE* file, OsFileIdentity& identity);

// Describes what the path names, following links (existence and times of the file a link
// points to). False when nothing is there.
bool OsGetFileInfo(const char* path, OsFileInfo& info);
// True when the path itself exists, even as a link that points nowhere.
bool OsPathExists(const char* path);

// Every entry of the folder except "." and "..", each described as itself (a link as a
// link), in no particular order. False when the folder cannot be read.
bool OsListFolder(const char* folder, std::vector<OsFolderEntry>& entries);
// Only the names, which costs no look-up per entry.
bool OsListFolderNames(const char* folder, std::vector<std::string>& names);

// Copies the bytes, permissions and last-write time of a file. The copy is written beside
// the destination and renamed over it, so a destination that is a link is replaced, never
// written through, and a failed copy leaves the old destination whole. Without overwrite an
// existing destination makes it fail.
bool OsCopyFile(const char* source, const char* destination, bool overwrite);
// Writes a whole file through a temporary file beside it, flushed to disk and renamed over
// the old one, so no reader ever sees a cut file. False when anything failed; the old file
// is then untouched and the temporary file removed.
bool OsWriteFileAtomically(const char* path, const void* data, uint64_t size);
bool OsDeleteFile(const char* path);    // a file or a link; never a folder
// One level: the parent must exist. A folder already there (or a link to one) is success.
bool OsCreateFolder(const char* path);
bool OsRemoveFolder(const char* path);  // an empty folder; a link to a folder is refused
std::string OsCurrentFolder();

// A read-only file handle.
using OsFileHandle = int;
inline constexpr OsFileHandle OS_INVALID_FILE = -1;
OsFileHandle OsOpenFileForRead(const char* path);
// Bytes read, fewer at the end of the file, 0 on failure.
uint64_t OsReadFile(OsFileHandle file, void* buffer, uint64_t size);
bool OsSeekFile(OsFileHandle file, uint64_t offset);
uint64_t OsFileSize(OsFileHandle file);
void OsCloseFile(OsFileHandle file);
