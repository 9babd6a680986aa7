#pragma once
// CCampaignAccess: how game code opens a campaign's data files. When the campaign folder
// holds a valid "CAMPAIGN.REZ", files named in it are served from it, inflated into memory;
// anything else (no archive, a damaged one, a file it does not hold) is read from disk.
//
// Campaigns arrive as downloads, so the archive is checked before it is trusted: the
// directory must fit the file, every entry must lie inside the data area and inflate to
// exactly the size it claims. A bad entry is absent, with a warning; a bad header makes the
// whole archive absent.
#include "data/CampaignRez.h"
#include "data/ParserFile.h"
#include "kernel/containers/KernelArray.h"
#include "kernel/files/KernelFile.h"
#include "kernel/files/KernelPath.h"

#include <cstdint>
#include <memory>

class CCampaignAccess {
 public:
  explicit CCampaignAccess(const char* campaignFolder);
  ~CCampaignAccess();
  CCampaignAccess(const CCampaignAccess&) = delete;
  CCampaignAccess& operator=(const CCampaignAccess&) = delete;

  bool IsOpen() const { return mOpen; }

  // The inflated bytes of a file of the archive, with `extraBytes` zeroed bytes after them,
  // and their count (without the extra bytes). `*data` stays null when the archive does not
  // hold the file. Null out pointers are fatal.
  void LoadFileData(const char* filePath, std::unique_ptr<char[]>* data, uint32_t* size, uint32_t extraBytes);

  // The parsed file: from the archive when it holds it, else from disk with the two flags.
  std::unique_ptr<CParserFile> OpenParserFile(const char* filePath, bool reportMissing, bool computeCRC);

 private:
  void Open();
  bool ReadDirectory(uint32_t count, uint32_t fileSize);
  const TCampaignRezEntry* FindEntry(const char* filePath) const;

  CKArray<TCampaignRezEntry> mEntries{0, 32};
  CKernelFile mFile;
  char mFolder[KERNEL_MAX_PATH] = {};
  uint8_t mHeader[CAMPAIGN_REZ_HEADER_SIZE] = {};
  uint32_t mReadCount = 0;   // after opening: where the data area starts
  uint32_t mDataSize = 0;    // bytes from there to the end of the archive
  bool mOpen = false;
};
