#include "data/ParserTagIndex.h"

#include <bit>
#include <cstring>

namespace {

void StoredWords(const TParserLine& line, uint64_t (&words)[TParserTagBlock::kWords]) {
  std::memcpy(words, line.mTag, sizeof words);
}

// Every byte of the tag reaches the low bits, which pick the slot: tags of one prefix and
// a number ("R1", "R2"...) differ only in their high bytes.
uint64_t Hash(const uint64_t (&words)[TParserTagBlock::kWords]) {
  uint64_t h = 0;
  for (uint64_t word : words) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
  }
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

}  // namespace

CParserTagIndex::CParserTagIndex(TParserLine* lines, uint32_t count) : mLines(lines), mNext(count, kNone) {
  const std::size_t slots = std::bit_ceil(std::size_t{count < 4 ? 4u : count} * 2);
  mSlots.resize(slots);
  mMask = slots - 1;
  // The last line of each tag so far, to chain the next one to it.
  std::vector<uint32_t> last(slots, kNone);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t words[TParserTagBlock::kWords];
    StoredWords(lines[i], words);
    TSlot& slot = SlotOf(words);
    const auto at = static_cast<std::size_t>(&slot - mSlots.data());
    if (slot.first == kNone) slot.first = slot.cursor = i;
    else mNext[last[at]] = i;
    last[at] = i;
  }
}

CParserTagIndex::TSlot& CParserTagIndex::SlotOf(const uint64_t (&words)[TParserTagBlock::kWords]) {
  for (std::size_t at = Hash(words);; ++at) {
    TSlot& slot = mSlots[at & mMask];
    if (slot.first == kNone || std::memcmp(mLines[slot.first].mTag, words, sizeof words) == 0) return slot;
  }
}

TParserLine* CParserTagIndex::FindUnread(const TParserTagBlock& tag) {
  TSlot& slot = SlotOf(tag.words);
  uint32_t i = slot.cursor;
  while (i != kNone && mLines[i].mRead) i = mNext[i];
  slot.cursor = i;
  return i == kNone ? nullptr : &mLines[i];
}

void CParserTagIndex::Rewind() {
  for (TSlot& slot : mSlots) slot.cursor = slot.first;
}
