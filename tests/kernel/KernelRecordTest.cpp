// Record cursors stay inside their buffers, and one field list writes, reads and counts.
#include "kernel/files/KernelRecord.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TPair {
  std::uint16_t small;
  std::int32_t big;
  std::uint32_t kept[2];
};

// Pair is a template parameter so that the same list accepts a const record for writing and a
// mutable one for reading.
template <class Pair, class Io>
constexpr void VisitPair(Pair& p, Io& io) {
  io.U16(p.small);
  io.Zeros(2);
  io.I32(p.big);
  io.Kept(p.kept);
}
// 2 bytes for small, 2 zeros, 4 for big and 8 for kept make 16.
static_assert(RecordSize<TPair>([](auto& r, auto& io) { VisitPair(r, io); }) == 16);

TEST(KernelRecordTest, OneFieldListWritesAndReadsTheSameBytes) {
  const TPair pair = {0x0102, -2, {7, 8}};
  std::uint8_t bytes[16];
  // The fill makes the two zero bytes at offset 2 prove that Zeros writes them rather than skips
  // them.
  std::memset(bytes, 0xCC, sizeof bytes);
  CRecordOut out(bytes);
  VisitPair(pair, out);
  EXPECT_EQ(out.Left(), 0u);
  const std::uint8_t expected[16] = {0x02, 0x01, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 8, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
  TPair back = {0, 0, {1, 2}};
  CRecordIn in(bytes);
  VisitPair(back, in);
  EXPECT_EQ(back.small, 0x0102);
  EXPECT_EQ(back.big, -2);
  EXPECT_EQ(back.kept[0], 1u) << "kept values are written, not read back";
}

TEST(KernelRecordTest, AFieldPastTheEndOfTheBufferIsFatalAndWritesNothing) {
  std::uint8_t bytes[6] = {};
  CRecordWriter w(bytes);
  w.U32(1);
  // Two bytes are left and four are needed. The U16 that follows still fits, so the refused write
  // used up nothing.
  EXPECT_FATAL(w.U32(2), "a record field past the end of its buffer");
  w.U16(3);
  EXPECT_EQ(w.Left(), 0u);
  CRecordReader r(bytes);
  r.Skip(5);
  EXPECT_FATAL(r.U16(), "a record field past the end of its buffer");
  // The refused U16 left the cursor at byte 5, the high byte of the 3 written above, hence 0.
  EXPECT_EQ(r.U8(), 0);
  std::vector<std::uint8_t> none;
  EXPECT_FATAL(CRecordWriter(none).U8(1), "a record field past the end of its buffer");
}

}  // namespace
