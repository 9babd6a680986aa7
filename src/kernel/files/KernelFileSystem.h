#pragma once
// The one way from a game path to a file on disk.
//
// The game names its files in upper case ("DATA/TEXT/TEXT0.TXT"), and content is often made
// on file systems that ignore case; the disk here may hold "data/text/Text0.txt". Every open, test
// and listing resolves its path here: "\" becomes "/", and each part of the path that does
// not exist as written is matched against the folder's entries without regard to the case of
// a..z. When several entries match, the one written exactly wins, else the first in listing
// order (below). A part that matches nothing ends the resolution: it and the rest are kept
// as written, so a new file is created under the name the game gives it.
//
// Listings are sorted by the byte order of the upper-cased name (ties by the name as it is),
// so that whatever counts or numbers what it finds does so the same way on every machine.
//
// All results are plain: true/false, 0, null or "not open". Nothing here writes to the log.
#include "kernel/containers/KernelArray.h"
#include "kernel/files/KernelPath.h"
#include "platform/os/OsFiles.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

std::string KernelResolvePath(const char* path);

// Opens a file like fopen, through the resolver. Folders are never opened. Null on failure.
FILE* OpenFile(const char* path, const char* mode);

// True when the path names an existing file or folder.
bool KernelFileExists(const char* path);
inline bool FileExists(const char* path) { return KernelFileExists(path); }

// Copies a file (bytes, permissions and last-write time). Without overwrite an existing
// destination makes it fail. A destination that is a symbolic link is replaced, not followed.
bool KernelCopyFile(const char* source, const char* destination, bool overwrite);
// Deletes a file, or a symbolic link itself; never a folder.
bool KernelDeleteFile(const char* path);
// Creates one folder; its parent must exist.
bool KernelCreateFolder(const char* path);
// Removes an empty folder; a symbolic link is not a folder and is refused.
bool KernelRemoveFolder(const char* path);

// The size of an open file in bytes (32 bits); 0 for null.
uint32_t KernelFileLength(FILE* file);

// -2 when either file is missing; otherwise 1 when a was last written before b, -1 when
// after, 0 when at the same time.
int CompareFileTimes(const char* a, const char* b);

// One entry of a listing. Its attributes are the OS_FILE_ATTRIBUTE_* bits: 0x10 marks a
// folder. A symbolic link is listed as itself (OS_FILE_ATTRIBUTE_REPARSE_POINT), never as a
// folder, so that nothing that walks a listing descends through a link.
struct KernelFindData {
  uint32_t attributes = 0;
  int64_t creationTime = 0;  // nanoseconds since 1970
  int64_t lastAccessTime = 0;
  int64_t lastWriteTime = 0;
  uint64_t fileSize = 0;
  char fileName[KERNEL_MAX_PATH] = {};
  char alternateFileName[14] = {};  // no short names here: always empty
};

// Whether a name matches a wildcard pattern, ignoring the case of a..z: "*" stands for any
// run of characters, "?" for one; a pattern that ends in ".*" also matches names without
// that dot, so "*.*" matches every name.
bool KernelMatchWildcard(const char* pattern, const char* name);

// The entries matching a search pattern, a folder and a wildcard ("CORE/BONUS/*.BSF"),
// sorted, without "." and "..", and without folders when skipFolders is set. Empty when
// nothing matches or the folder does not exist.
std::unique_ptr<CKArray<KernelFindData>> FindFilesInDir(const char* pattern, bool skipFolders);
