#include "data/CampaignRez.h"

#include "kernel/KernelEndian.h"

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

void CampaignRezScrambleEntry(uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE]) {
  const uint8_t* key = DirectoryKey();
  for (uint32_t i = 0; i < CAMPAIGN_REZ_ENTRY_SIZE; ++i) bytes[i] ^= key[i & 7];
}

void CampaignRezReadEntry(const uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE], TCampaignRezEntry& entry) {
  std::memcpy(entry.mName, bytes, CAMPAIGN_REZ_NAME_SIZE);
  entry.mName[CAMPAIGN_REZ_NAME_SIZE - 1] = 0;
  entry.mOffset = KernelReadLE32(bytes + kNameEnd);
  entry.mStoredSize = KernelReadLE32(bytes + kNameEnd + 4);
  entry.mUncompressedSize = KernelReadLE32(bytes + kNameEnd + 8);
  std::memcpy(entry.mUnused, bytes + kNameEnd + 12, sizeof entry.mUnused);
}

void CampaignRezWriteEntry(const TCampaignRezEntry& entry, uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE]) {
  std::memcpy(bytes, entry.mName, CAMPAIGN_REZ_NAME_SIZE);
  KernelWriteLE32(bytes + kNameEnd, entry.mOffset);
  KernelWriteLE32(bytes + kNameEnd + 4, entry.mStoredSize);
  KernelWriteLE32(bytes + kNameEnd + 8, entry.mUncompressedSize);
  std::memcpy(bytes + kNameEnd + 12, entry.mUnused, sizeof entry.mUnused);
}
