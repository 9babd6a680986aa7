#pragma once
// "CAMPAIGN.REZ": a campaign folder's data files packed into one archive (little-endian).
//
//   header     128 bytes: u32 magic at 0, u32 entry count at 4, u32 archive size at 124
//   directory  entry count x 304 bytes, each scrambled with the directory key
//   data       one compressed blob (ZlibRes) per file
//
// A directory entry, once unscrambled: the name (260 bytes, zero-terminated, relative to the
// campaign folder), u32 offset of the blob from the start of the data area, u32 blob size,
// u32 uncompressed size, 32 bytes unused.
#include <cstdint>

inline constexpr const char* CAMPAIGN_REZ_FILE_NAME = "CAMPAIGN.REZ";
inline constexpr uint32_t CAMPAIGN_REZ_MAGIC = 0x51CAA61Cu;
inline constexpr uint32_t CAMPAIGN_REZ_HEADER_SIZE = 128;
inline constexpr uint32_t CAMPAIGN_REZ_COUNT_OFFSET = 4;
inline constexpr uint32_t CAMPAIGN_REZ_SIZE_OFFSET = 124;
inline constexpr uint32_t CAMPAIGN_REZ_ENTRY_SIZE = 304;
inline constexpr uint32_t CAMPAIGN_REZ_NAME_SIZE = 260;
// No single file of a campaign inflates to more than this; a larger claim is damage.
inline constexpr uint32_t CAMPAIGN_REZ_MAX_FILE = 256u << 20;

struct TCampaignRezEntry {
  char mName[CAMPAIGN_REZ_NAME_SIZE];
  uint32_t mOffset;
  uint32_t mStoredSize;
  uint32_t mUncompressedSize;
  uint8_t mUnused[32];
};
static_assert(sizeof(TCampaignRezEntry) == CAMPAIGN_REZ_ENTRY_SIZE);

// Scrambles or unscrambles (the same operation) a directory entry in place.
void CampaignRezScrambleEntry(uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE]);

// The unscrambled bytes of an entry and the record they hold. Reading always terminates
// the name, whatever the bytes say.
void CampaignRezReadEntry(const uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE], TCampaignRezEntry& entry);
void CampaignRezWriteEntry(const TCampaignRezEntry& entry, uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE]);
