#include "data/ParserTagIndex.h"

#include <cstring>

namespace {

// A stored tag as the words of its block: it is upper-cased already, so its bytes are the
// block's.
uint32_t StoredWords(const char* tag, uint64_t (&words)[TParserTagBlock::kWords]) {
  const std::size_t length = std::strlen(tag);
  std::memset(words, 0, sizeof words);
  std::memcpy(words, tag, length);
  return static_cast<uint32_t>(length);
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

constexpr std::size_t kFirstSlots = 16;

}  // namespace

CParserTagIndex::CParserTagIndex(TParserLine* lines, uint32_t count) : mLines(lines), mNext(count, kNone) {
  mSlots.resize(kFirstSlots);
  mMask = kFirstSlots - 1;
  std::size_t used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t words[TParserTagBlock::kWords];
    const uint32_t length = StoredWords(lines[i].mTag, words);
    TSlot* slot = &SlotOf(words, length);
    if (slot->first == kNone) {
      if (2 * (used + 1) > mSlots.size()) {
        Grow();
        slot = &SlotOf(words, length);
      }
      ++used;
      slot->first = slot->cursor = i;
    } else {
      mNext[slot->last] = i;
    }
    slot->last = i;
  }
}

void CParserTagIndex::Grow() {
  std::vector<TSlot> old(mSlots.size() * 2);
  old.swap(mSlots);
  mMask = mSlots.size() - 1;
  for (const TSlot& slot : old) {
    if (slot.first == kNone) continue;
    uint64_t words[TParserTagBlock::kWords];
    const uint32_t length = StoredWords(mLines[slot.first].mTag, words);
    SlotOf(words, length) = slot;
  }
}

CParserTagIndex::TSlot& CParserTagIndex::SlotOf(const uint64_t (&words)[TParserTagBlock::kWords], uint32_t length) {
  // A stored tag is followed by more text, or by the file's zero tail: the terminator is
  // compared with the rest.
  for (std::size_t at = Hash(words);; ++at) {
    TSlot& slot = mSlots[at & mMask];
    if (slot.first == kNone || std::memcmp(mLines[slot.first].mTag, words, length + 1) == 0) return slot;
  }
}

TParserLine* CParserTagIndex::FindUnread(const TParserTagBlock& tag) {
  TSlot& slot = SlotOf(tag.words, tag.length);
  uint32_t i = slot.cursor;
  while (i != kNone && mLines[i].mRead) i = mNext[i];
  slot.cursor = i;
  return i == kNone ? nullptr : &mLines[i];
}

void CParserTagIndex::Rewind() {
  for (TSlot& slot : mSlots) slot.cursor = slot.first;
}
