/*
 * Turns one directory entry between its 304 archive bytes and the record in memory. One field
 * visitor drives both directions, so reading and writing keep the same layout. Scrambling is a
 * separate step: it must be undone before CampaignRezReadEntry and applied after
 * CampaignRezWriteEntry.
 */
#include "data/CampaignRez.h"

#include "kernel/files/KernelEndian.h"
#include "kernel/files/KernelRecord.h"

#include <cstring>

namespace {

// The directory entry, as the archive keeps it (before scrambling).
template <class Entry, class Io>
constexpr void VisitEntry(Entry& e, Io& io) {
  io.Bytes(e.mName, sizeof(e.mName));
  io.U32(e.mOffset);
  io.U32(e.mStoredSize);
  io.U32(e.mUncompressedSize);
  io.Bytes(e.mUnused, sizeof(e.mUnused));
}
// The build stops if the visited fields no longer add up to 260 + 4 + 4 + 4 + 32 = 304 bytes.
static_assert(RecordSize<TCampaignRezEntry>([](auto& r, auto& io) { VisitEntry(r, io); }) == CAMPAIGN_REZ_ENTRY_SIZE);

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
  // The key repeats every eight bytes, and XOR with the same key a second time restores the entry.
  for (uint32_t i = 0; i < CAMPAIGN_REZ_ENTRY_SIZE; ++i) bytes[i] ^= key[i & 7];
}

void CampaignRezReadEntry(const uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE], TCampaignRezEntry& entry) {
  CRecordIn in(bytes);
  VisitEntry(entry, in);
  entry.mName[CAMPAIGN_REZ_NAME_SIZE - 1] = 0;
}

void CampaignRezWriteEntry(const TCampaignRezEntry& entry, uint8_t (&bytes)[CAMPAIGN_REZ_ENTRY_SIZE]) {
  CRecordOut out(bytes);
  VisitEntry(entry, out);
}
