#pragma once
// CCampPackageManager: user-made campaigns and multiplayer scenario sets travel as content
// packages (".CPF"), one file holding every file of a campaign folder, each compressed.
//
// Package (little-endian): a 32-byte header of eight u32 (magic, 0, second size, entry block
// size, entry count, caller value, 0, 0), then the entries: u32 name length, the name
// (relative, "/"-separated, no terminator), u32 blob length, the blob (ZlibRes, level 9).
//
// Operations go on past a failed file and report it as a bit of the status word and in the
// log; unpacking stops at its first failure. Packages come from other players, so
// unpacking trusts nothing: the whole package is checked from its entries' headers before
// anything is written (every name a safe relative path and none twice, the entry count and
// the sizes within their caps), every entry must inflate to exactly its size, and no symbolic
// link is followed or created. Entries are inflated straight into their files, a window at a
// time, so a package needs no more memory than its image.
#include "kernel/files/KernelPath.h"

class CPackageProgress;

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr uint32_t RK_CONTENT_HEADER_SIZE = 32;
inline constexpr uint32_t RK_CONTENT_MAGIC = 0x6DC04A91u;
inline constexpr uint32_t RK_CONTENT_MAX_NAME = 259;
inline constexpr uint32_t RK_CONTENT_MAX_ENTRY = 256u << 20;    // inflated bytes of one entry
inline constexpr uint64_t RK_CONTENT_MAX_PACKAGE = 1ull << 30;  // inflated bytes of a package
inline constexpr uint32_t RK_CONTENT_MAX_ENTRIES = 4096;        // entries of a package

// Status bits.
inline constexpr uint32_t PACKAGE_NOT_DELETED = 8;     // a file or folder was not deleted
inline constexpr uint32_t PACKAGE_READ_FAILED = 16;    // a source file failed to open for reading
inline constexpr uint32_t PACKAGE_WRITE_FAILED = 32;   // an output file failed to open for writing
inline constexpr uint32_t PACKAGE_TRUNCATED = 64;      // the image ended before a field that should follow
inline constexpr uint32_t PACKAGE_SHORT_WRITE = 128;   // fewer bytes were written than the file holds
inline constexpr uint32_t PACKAGE_BAD_DATA = 256;      // an entry did not inflate to its size, or is too large
inline constexpr uint32_t PACKAGE_BAD_NAME = 512;      // an entry name is not a safe relative path, or is there twice
inline constexpr uint32_t PACKAGE_TOO_MANY_ENTRIES = 2048;  // more entries than RK_CONTENT_MAX_ENTRIES
inline constexpr uint32_t PACKAGE_STOPPED = 4096;           // the unpack was asked to stop (CPackageProgress)

// One entry of a package inflated into a temporary file, not yet in its place.
struct TStagedFile {
  std::string name;      // upper-cased, relative to the target folder
  std::string tempPath;  // empty once the file is in its place
  uint64_t size = 0;
};

class CCampPackageManager {
 public:
  CCampPackageManager() = default;
  CCampPackageManager(const CCampPackageManager&) = delete;
  CCampPackageManager& operator=(const CCampPackageManager&) = delete;
  // Removes the temporary files of a stage that was not placed.
  ~CCampPackageManager();

  // 0 when valid; 1 for a null image or one shorter than the header; otherwise 2 when the
  // magic differs, plus 4 when the header's sizes do not add up to the length.
  static uint32_t ValidateHeader(const void* image, uint64_t length);

  // Packs every file under `rootFolder` into "<rootFolder>.CPF" (nothing when there is no
  // file). Returns the status word.
  uint32_t BuildPackage(const char* rootFolder, uint32_t callerValue);
  // Writes every entry of a package image under `targetFolder`. Returns the status word.
  // Unpacking stops at its first failure; the folders it made are then removed again.
  uint32_t UnpackPackage(const char* targetFolder, const void* image, uint64_t length);
  // An install in two steps, so that a package can be checked whole before any of it is seen.
  // StagePackage inflates every entry into a temporary file (named as COsAtomicFile names its
  // own, so that start-up clears what a killed install leaves) in the nearest existing folder
  // of `targetFolder`'s path; all or none: after a failure no temporary file is left. The
  // status word.
  uint32_t StagePackage(const char* targetFolder, const void* image, uint64_t length);
  const std::vector<TStagedFile>& GetStagedFiles() const { return mStaged; }
  // Moves the staged files to their places under the target folder, as UnpackPackage writes
  // them, and stops at its first failure. The status word.
  uint32_t PlaceStagedFiles();
  // Removes the temporary files of the stage.
  void DiscardStagedFiles();
  // Walks the root (or `subfolder` under it): copies each file under `destination`, or adds
  // it to the package being built when there is none. With `skipScenarioFiles`, the files
  // of the scenarios of the "SCENARIOS" folder and "SCENUI_" files are left out.
  void GatherFolder(const char* subfolder, const char* destination, bool skipScenarioFiles);
  // Deletes the folder with everything in it; a symbolic link is deleted, never entered.
  uint32_t RemoveFolder(const char* folder);
  // Makes "CAMPAIGNS/<NAME>" (or "MULTIPLAYER/<NAME>") in the user folder, copies the source
  // folder into it when one is given, and gives it "SCENARIOS", "TEXT1.TXT" (the title as
  // IDS_CAMPAIGN_NAME and IDS_CAMPAIGN_TEXT) and "CAMPAIGN.TXT". The name is the player's:
  // only letters, digits, blanks and "_.-" are accepted. 0 when made, 1 when not.
  int CreateCampaignFolder(const char* name, const char16_t* title, bool carryOver, const char* sourceFolder,
                           bool multiplayer, bool skipScenarioFiles);

  // Where UnpackPackage and StagePackage tell how far they have come, and learn whether to
  // stop; null for nowhere. Not owned.
  void SetProgress(CPackageProgress* progress) { mProgress = progress; }

 private:
  void AddFile(const std::string& relativePath);
  void CopyFile(const std::string& relativePath, const std::string& destination);
  bool CheckEntries(const uint8_t* image, uint64_t length, uint32_t count);
  // Inflates a checked entry into an open file; false (and the status bit) when it failed.
  bool InflateInto(const std::string& name, const uint8_t* blob, uint32_t blobLength, std::FILE* file,
                   const std::string& path);
  void WriteEntry(const std::string& targetFolder, const std::string& name, const uint8_t* blob, uint32_t blobLength);
  void StageEntry(const std::string& name, const uint8_t* blob, uint32_t blobLength);
  // The folders of `name` made under `targetFolder`, and the path of the file; "" on failure.
  std::string MakeEntryPath(const std::string& targetFolder, const std::string& name);
  void RemoveMadeFolders();
  // Checks the package whole, then hands each entry of the image in turn to `onEntry`; stops
  // at the first failure. The status word.
  template <class OnEntry>
  uint32_t ForEachEntry(const void* image, uint64_t length, OnEntry onEntry);
  // After a write: a failure removes the folders the write made. The status word.
  uint32_t FinishWriting();

  uint32_t mStatus = 0;
  uint32_t mEntryCount = 0;
  CPackageProgress* mProgress = nullptr;
  std::vector<uint8_t> mPackingData;
  std::string mRoot;
  std::vector<std::string> mMadeFolders;  // by the unpack in progress, parents first
  std::string mStageTarget;
  std::string mStageFolder;               // where the temporary files are
  std::string mStageRest;                 // the target's folders below it, made when placing
  std::vector<TStagedFile> mStaged;
};

// True for a name a package may carry: a relative path of non-empty components, none of
// them "." or "..", without ":" or control characters, at most 259 bytes.
bool IsSafePackageName(const std::string& name);
// True for a folder name chosen by the player: [A-Za-z0-9_. -], not "." or "..".
bool IsSafeFolderName(const char* name);
