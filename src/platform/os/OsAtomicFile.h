#pragma once
// COsAtomicFile: the one way a whole file is replaced. The bytes go to a temporary file in
// the destination's folder, are flushed to disk, and the temporary file is renamed over the
// destination, so no reader and no crash ever sees a cut file. Without Commit the
// destination stays as it was and the temporary file is removed.
//
// The temporary name is short and the same for every destination (OS_ATOMIC_TEMP_PREFIX and
// six random characters), so it fits beside any legal file name; a kill between creating it
// and the rename leaves such a file behind, which OsRemoveAtomicLeftovers clears.
#include <cstdio>
#include <string>
#include <sys/types.h>

inline constexpr const char* OS_ATOMIC_TEMP_PREFIX = ".~salient.";

class COsAtomicFile {
 public:
  // Opens the temporary file beside `path` (used as given) with the permissions `mode`.
  // File() is null when that failed.
  explicit COsAtomicFile(const char* path, mode_t mode = 0644);
  ~COsAtomicFile();
  COsAtomicFile(const COsAtomicFile&) = delete;
  COsAtomicFile& operator=(const COsAtomicFile&) = delete;

  FILE* File() const { return mFile; }
  int Descriptor() const;
  bool Write(const void* data, size_t size);
  // Flushes the temporary file to disk and renames it over the destination; with `replace`
  // false an existing destination is kept and Commit fails. False when anything failed: the
  // destination is then untouched and the temporary file removed.
  bool Commit(bool replace = true);
  // Drops what was written; the destination stays as it was.
  void Discard();

 private:
  std::string mPath;
  std::string mTempPath;
  FILE* mFile = nullptr;
};

// True for a name COsAtomicFile gives its temporary files.
bool OsIsAtomicLeftover(const char* name);
// Removes the temporary files that killed writers left in `folder` and the folders below
// it (links are never followed). The number removed.
unsigned OsRemoveAtomicLeftovers(const char* folder);
