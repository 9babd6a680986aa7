/*
 * Serves files out of a campaign's archive by their ordinary path. The constructor opens the
 * archive, checks its header and loads the directory into mEntries; LoadFileData then finds an
 * entry, reads its blob and inflates it. mReadCount counts the header and directory bytes, so
 * after opening it is also the offset where the data begins. mOpen is set only once the checks
 * pass, and OpenParserFile turns to the plain path when the archive yields nothing.
 */
#include "data/CampaignAccess.h"

#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/files/ZlibRes.h"

#include <cstdio>
#include <cstring>
#include <vector>

CCampaignAccess::CCampaignAccess(const char* campaignFolder) {
  std::snprintf(mFolder, sizeof mFolder, "%s", campaignFolder ? campaignFolder : "");
  KernelFixSlashes(mFolder);
  Open();
}

CCampaignAccess::~CCampaignAccess() { mFile.Close(); }

void CCampaignAccess::Open() {
  char path[KERNEL_MAX_PATH + 16];
  std::snprintf(path, sizeof path, "%s/%s", mFolder, CAMPAIGN_REZ_FILE_NAME);
  // Zeroed first, so the fields read below have defined values even after a short read.
  std::memset(mHeader, 0, sizeof mHeader);
  mReadCount = 0;
  if (!mFile.Open(path)) return;

  uint32_t fileSize = mFile.GetSize();
  mReadCount = mFile.Read(mHeader, CAMPAIGN_REZ_HEADER_SIZE);
  uint32_t count = KernelReadLE32(mHeader + CAMPAIGN_REZ_COUNT_OFFSET);
  uint64_t directoryEnd = uint64_t(CAMPAIGN_REZ_HEADER_SIZE) + uint64_t(count) * CAMPAIGN_REZ_ENTRY_SIZE;
  // ReadDirectory stands last because its buffer is sized from the count, which directoryEnd has
  // by then shown to fit in the file.
  if (mReadCount != CAMPAIGN_REZ_HEADER_SIZE || KernelReadLE32(mHeader) != CAMPAIGN_REZ_MAGIC ||
      KernelReadLE32(mHeader + CAMPAIGN_REZ_SIZE_OFFSET) != fileSize || directoryEnd > fileSize ||
      !ReadDirectory(count, fileSize)) {
    KernelWarning("Failed to validate the campaign rez: %s", path);
    mEntries.reset(0);
    mFile.Close();
    return;
  }
  mOpen = true;
}

bool CCampaignAccess::ReadDirectory(uint32_t count, uint32_t fileSize) {
  std::vector<uint8_t> directory(size_t(count) * CAMPAIGN_REZ_ENTRY_SIZE);
  if (mFile.Read(directory.data(), uint32_t(directory.size())) != directory.size()) return false;
  mReadCount += uint32_t(directory.size());
  // Cannot wrap: Open has checked that header and directory together fit in the file.
  mDataSize = fileSize - mReadCount;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t bytes[CAMPAIGN_REZ_ENTRY_SIZE];
    std::memcpy(bytes, directory.data() + size_t(i) * CAMPAIGN_REZ_ENTRY_SIZE, sizeof bytes);
    // The scramble works in place on a copy of the entry and must run before the fields are read.
    CampaignRezScrambleEntry(bytes);
    TCampaignRezEntry entry;
    CampaignRezReadEntry(bytes, entry);
    KernelFixSlashes(entry.mName);
    // Offsets count from the start of the data area. With 500 data bytes, an entry at 400 may hold
    // 100 bytes but not 101. A bad entry is left out and the others stay usable.
    if (uint64_t(entry.mOffset) + entry.mStoredSize > mDataSize || entry.mUncompressedSize > CAMPAIGN_REZ_MAX_FILE ||
        entry.mUncompressedSize > ZlibRes::MostInflatedSize(entry.mStoredSize)) {
      KernelWarning("Damaged entry %s in the campaign rez of %s", entry.mName, mFolder);
      continue;
    }
    mEntries.add(entry);
  }
  return true;
}

const TCampaignRezEntry* CCampaignAccess::FindEntry(const char* filePath) const {
  char full[KERNEL_MAX_PATH], folder[KERNEL_MAX_PATH];
  if (!KernelFullPath(filePath, full, sizeof full) || !KernelFullPath(mFolder, folder, sizeof folder)) {
    return nullptr;
  }
  // Trailing slashes are cut so that full[n] falls on the separator. For the folder "/C/DUEL", n
  // is 7 and "/C/DUEL/TEXT1.TXT" leaves "TEXT1.TXT".
  size_t n = std::strlen(folder);
  while (n > 1 && folder[n - 1] == '/') folder[--n] = 0;
  // The path must lie inside the folder: the folder's name, then a separator.
  for (size_t i = 0; i < n; ++i) {
    // A path shorter than the folder differs at its terminator, so the loop never reads beyond it.
    if (KernelFoldCase(static_cast<unsigned char>(full[i])) != KernelFoldCase(static_cast<unsigned char>(folder[i]))) {
      return nullptr;
    }
  }
  // Refuses a neighbour such as "/C/DUEL2/TEXT1.TXT", which shares the first seven characters.
  if (full[n] != '/') return nullptr;
  const char* rest = full + n + 1;
  for (const TCampaignRezEntry& entry : mEntries) {
    if (KernelStricmp(entry.mName, rest) == 0) return &entry;
  }
  return nullptr;
}

void CCampaignAccess::LoadFileData(const char* filePath, std::unique_ptr<char[]>* data, uint32_t* size,
                                   uint32_t extraBytes) {
  if (!data) KernelFatalError("data && \"LoadFileData\"", __FILE__, __LINE__);
  if (!size) KernelFatalError("size && \"LoadFileData\"", __FILE__, __LINE__);
  // Cleared before any early return, so every failure leaves a null pointer and size 0.
  data->reset();
  *size = 0;
  if (!mOpen || !filePath) return;
  const TCampaignRezEntry* entry = FindEntry(filePath);
  if (!entry) return;

  std::vector<char> stored(entry->mStoredSize);
  mFile.Seek(mReadCount + entry->mOffset);
  // The blob's own size field must agree with the directory, because the output buffer is sized
  // from the directory.
  if (mFile.Read(stored.data(), entry->mStoredSize) != entry->mStoredSize ||
      ZlibRes::GetUncompressedSize(stored.data(), entry->mStoredSize) != entry->mUncompressedSize) {
    KernelWarning("Damaged entry %s in the campaign rez of %s", entry->mName, mFolder);
    return;
  }
  // The trailing () zeroes the buffer, so the extra bytes after the data are 0: a 10-byte file
  // with one extra byte gets a terminator at index 10.
  std::unique_ptr<char[]> out(new char[size_t(entry->mUncompressedSize) + extraBytes]());
  uint32_t produced = 0;
  int result = ZlibRes::Decompress(stored.data(), out.get(), &produced, entry->mStoredSize, entry->mUncompressedSize);
  if (result != 0 || produced != entry->mUncompressedSize) {
    KernelWarning("Damaged entry %s in the campaign rez of %s", entry->mName, mFolder);
    return;
  }
  *data = std::move(out);
  *size = produced;
}

std::unique_ptr<CParserFile> CCampaignAccess::OpenParserFile(const char* filePath, bool reportMissing,
                                                             bool computeCRC) {
  std::unique_ptr<char[]> data;
  uint32_t size = 0;
  LoadFileData(filePath, &data, &size, 1);
  if (data) return std::make_unique<CParserFile>(data.get(), size, computeCRC, nullptr);
  // Reached for a damaged entry as well as an absent one. Only this route uses reportMissing.
  return std::make_unique<CParserFile>(filePath, reportMissing, computeCRC);
}
