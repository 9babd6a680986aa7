#include "data/CampaignRez.h"

#include <cstring>

namespace {

constexpr uint32_t kNameEnd = CAMPAIGN_REZ_NAME_SIZE;

// The directory key is made when first needed rather than stored as eight plain bytes.
const uint8_t* DirectoryKey() {
  static const struct Key {
    uint8_t bytes[8];
    Key() {
      uint32_t seed = 0x5A1E47u;
      for (uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
      }
    }
  } key;
  return key.bytes;
}

}  // namespace

uint32_t CampaignRezReadU32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void CampaignRezWriteU32(uint8_t* b, uint32_t value) {
  b[0] = static_cast<uint8_t>(value);
  b[1] = static_cast<uint8_t>(value >> 8);
  b[2] = static_cast<uint8_t>(value >> 16);
  b[3] = static_cast<uint8_t>(value >> 24);
}

void CampaignRezScrambleEntry(uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE]) {
  const uint8_t* key = DirectoryKey();
  for (uint32_t i = 0; i < CAMPAIGN_REZ_ENTRY_SIZE; ++i) bytes[i] ^= key[i & 7];
}

void CampaignRezReadEntry(const uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE], TCampaignRezEntry& entry) {
  std::memcpy(entry.mName, bytes, CAMPAIGN_REZ_NAME_SIZE);
  entry.mName[CAMPAIGN_REZ_NAME_SIZE - 1] = 0;
  entry.mOffset = CampaignRezReadU32(bytes + kNameEnd);
  entry.mStoredSize = CampaignRezReadU32(bytes + kNameEnd + 4);
  entry.mUncompressedSize = CampaignRezReadU32(bytes + kNameEnd + 8);
  std::memcpy(entry.mUnused, bytes + kNameEnd + 12, sizeof entry.mUnused);
}

void CampaignRezWriteEntry(const TCampaignRezEntry& entry, uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE]) {
  std::memcpy(bytes, entry.mName, CAMPAIGN_REZ_NAME_SIZE);
  CampaignRezWriteU32(bytes + kNameEnd, entry.mOffset);
  CampaignRezWriteU32(bytes + kNameEnd + 4, entry.mStoredSize);
  CampaignRezWriteU32(bytes + kNameEnd + 8, entry.mUncompressedSize);
  std::memcpy(bytes + kNameEnd + 12, entry.mUnused, sizeof entry.mUnused);
}
