#pragma once
// The lines of one chunk grouped by tag, so that a look-up costs the same in a chunk of a
// hundred thousand lines as in one of ten. A look-up answers what a scan from the chunk's
// first line would: the first line with the tag whose read flag is clear, in file order.
//
// Each tag keeps the position of its first line that may still be unread. Read flags are only
// ever set between two ClearReadFlags, so a line found read is passed for good, and reading a
// run of lines of one tag, or looking up a tag that is missing, costs a constant.
#include "data/ParserChunk.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CParserTagIndex {
 public:
  // Indexes `count` lines; they must outlive the index.
  CParserTagIndex(TParserLine* lines, uint32_t count);
  CParserTagIndex(const CParserTagIndex&) = delete;
  CParserTagIndex& operator=(const CParserTagIndex&) = delete;

  // The first unread line with the tag, or null.
  TParserLine* FindUnread(const TParserTagBlock& tag);
  // Every tag starts from its first line again: for when the read flags were cleared.
  void Rewind();

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  struct TSlot {
    uint32_t first = kNone;   // the tag's first line; kNone for an empty slot
    uint32_t cursor = kNone;  // the first of its lines that may be unread
    uint32_t last = kNone;    // its last line, while the index is built
  };

  // The slot of the tag: its own, or the empty one it would take.
  TSlot& SlotOf(const uint64_t (&words)[TParserTagBlock::kWords], uint32_t length);
  // Twice the slots, the tags placed anew: the table grows with the tags, not the lines.
  void Grow();

  TParserLine* mLines;
  std::vector<uint32_t> mNext;  // per line: the next line with its tag, or kNone
  std::vector<TSlot> mSlots;    // open addressing; at most half full
  std::size_t mMask = 0;
};
