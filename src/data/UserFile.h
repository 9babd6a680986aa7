#pragma once
// The player's own files: where they live and how they are written.
//
// Every user file lives under "<Documents>/My Games/Salient". A user file that the game
// rewrites (options, string tables, saves, turn files...) is written through
// CUserFileWriter: into a temporary file beside it, flushed to disk, then renamed over the
// old one, so a crash or a full disk never leaves a cut file that stops the next start.
#include "kernel/files/KernelPath.h"
#include "platform/os/OsAtomicFile.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

// The first lines of every file the game writes to AUTODOCS with the AutoDocs setting on.
inline constexpr const char* AUTODOC_HEADER =
    "// AUTODOC generated file\n//\n// Note that a * means that a tag can be used more than once\n\n";

// "My Games/Salient": the subfolder of the Documents folder that holds every user file.
const char* UserFilesFolder();
// "<Documents>/My Games/Salient/<name>" into a buffer of KERNEL_MAX_PATH bytes; false (and
// an empty buffer) when it does not fit.
bool UserFilePath(const char* name, char (&out)[KERNEL_MAX_PATH]);

// Writes `size` bytes as the whole of the file at `path` (through a CUserFileWriter): false,
// with the old file untouched, when anything failed.
bool WriteWholeUserFile(const char* path, const void* bytes, std::size_t size);

// Replaces the user file `name` (relative to the user folder: "SAVES/X.DAT") with the bytes,
// making its folder when missing. False, with a log line, when it could not be written.
bool WriteNamedUserFile(const char* name, const std::string& bytes);

class CUserFileWriter {
 public:
  // Opens a temporary file beside `path` with the given permissions. File() is null when
  // that failed.
  explicit CUserFileWriter(const char* path, mode_t mode = 0644);
  CUserFileWriter(const CUserFileWriter&) = delete;
  CUserFileWriter& operator=(const CUserFileWriter&) = delete;

  FILE* File() const { return mFile.File(); }
  // Flushes the temporary file to disk and renames it over `path`. False when anything
  // failed; the old file is then untouched and the temporary file removed. Without Commit
  // the old file stays as it was.
  bool Commit();

 private:
  COsAtomicFile mFile;
};
