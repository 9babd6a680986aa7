/*
 * Exercises a store of length-prefixed records in memory, as a zlib-compressed data block, as a
 * difference between two stores and as text chunk lines. Records go in through Write, are cut into
 * compressed blocks of up to 8192 stream bytes, and must be read back in the same order with the
 * same sizes. Reading ends writing, and Free makes the store writable again. Most tests fill
 * stores with reproducible bytes through WriteRecords and check them with ExpectRecords, which
 * regenerates the bytes instead of keeping them. The corruption tests alter finished data blocks,
 * so they first take a copy, which closes the block still being filled. Tests of warnings compare
 * what was appended to the shared log file during the call.
 */
#include "world/state/BattleState.h"

#include "world/StreamText.h"

#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/ZlibRes.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The same size and salt give the same bytes, so a record can be checked later from its index
// alone. Unsigned arithmetic wraps by definition, and each byte comes from bits 16 to 23 of the
// state. Salt 0 starts at x = 1, and the first step gives 1103527590, whose byte is 198.
std::vector<uint8_t> Pattern(uint32_t size, uint32_t salt) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = salt * 2654435761u + 1;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

// Writes the records of the given sizes (each filled from its own pattern).
void WriteRecords(BattleState& store, const std::vector<uint32_t>& sizes) {
  // The index serves as the salt, so records of equal size still differ and a swapped order would
  // show.
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::vector<uint8_t> bytes = Pattern(sizes[i], static_cast<uint32_t>(i));
    store.Write(bytes.data(), sizes[i]);
  }
}

// Reading moves the store forward, so a second call on the same store needs it put back at its
// start first. The sizes must match those written, since Read treats a different size as fatal.
void ExpectRecords(BattleState& store, const std::vector<uint32_t>& sizes) {
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::vector<uint8_t> got(sizes[i]);
    store.Read(got.data(), sizes[i]);
    EXPECT_EQ(got, Pattern(sizes[i], static_cast<uint32_t>(i))) << "record " << i;
  }
}

TEST(BattleState, RecordsShorterAndLongerThanABlockReadBackInOrder) {
  // The 10000-byte record spans the first two blocks; the 20000-byte one spans three.
  const std::vector<uint32_t> sizes = {4, 10000, 1, 0, 8188, 20000, 3};
  BattleState store;
  WriteRecords(store, sizes);
  ExpectRecords(store, sizes);
  // No call chose a mode here, so this also pins compression as the default.
  EXPECT_TRUE(store.IsCompressed());
}

// The record stream bytes each zlib block of the store's data block holds, in order.
std::vector<uint32_t> BlockSizes(BattleState& store) {
  // Walks a copy, so the store's own reading position is left alone. Taking the copy still affects
  // the store: it closes the block being filled, which a later test relies on.
  BattleState copy;
  store.CopyTo(copy);
  const uint8_t* data = copy.GetData();
  uint32_t used = copy.GetDataSize();
  std::vector<uint32_t> blockSizes;
  for (uint32_t pos = 0; pos < used;) {
    uint32_t length = KernelReadLE32(data + pos);
    // The blob after the length begins with its own uncompressed size, so nothing has to be
    // inflated here.
    blockSizes.push_back(ZlibRes::GetUncompressedSize(data + pos + 4, length));
    // The length excludes both its own four bytes and the padding, so it is rounded up to a
    // multiple of 4. A 13-byte blob advances pos by 4 + 16 = 20.
    pos += 4 + ((length + 3) & ~3u);
    EXPECT_EQ(pos % 4, 0u);
    EXPECT_LE(pos, used);
  }
  return blockSizes;
}

TEST(BattleState, DataBlockIsPaddedZlibBlocksOfStagedRecordStream) {
  BattleState store;
  WriteRecords(store, {10000});
  // 10004 bytes of record stream: a full 8192-byte block, then 1812 bytes.
  EXPECT_EQ(BlockSizes(store), (std::vector<uint32_t>{8192, 1812}));
}

TEST(BattleState, BlocksAreCutEvery8192BytesOfStreamAndWhereTheStoreWasFirstUsed) {
  // Records that end exactly on a block's end leave no empty block; a copy taken while the
  // store is written (the save of a turn file does so) closes a short block there, and the
  // records after it start the next.
  struct TCase {
    // Sizes written before and after the intermediate copy. Each record adds four bytes of length
    // to the stream, so 8188 fills a block exactly and an empty record still takes 4 bytes.
    std::vector<uint32_t> before, after;
    // Expected stream bytes per block. In the last case the first record gives 8192, and the next
    // adds 20004 bytes, which split into 8192, 8192 and 3620.
    std::vector<uint32_t> blocks;
  } cases[] = {
      {{8188}, {}, {8192}},
      {{8188, 8188}, {}, {8192, 8192}},
      {{8188, 8188, 0}, {}, {8192, 8192, 4}},
      {{100}, {8188}, {104, 8192}},
      {{8188}, {20000}, {8192, 8192, 8192, 3620}},
  };
  for (const TCase& c : cases) {
    BattleState store;
    WriteRecords(store, c.before);
    if (!c.after.empty()) {
      // Called only to close the open block, so the sizes it returns are dropped. In the fourth
      // case the 100-byte record is thereby cut off at 104 bytes instead of sharing a block with
      // the next one.
      BlockSizes(store);
      WriteRecords(store, c.after);
    }
    EXPECT_EQ(BlockSizes(store), c.blocks) << c.before.size() << " + " << c.after.size();
  }
}

TEST(BattleState, ReadErrorsAreFatal) {
  BattleState store;
  uint64_t eight = 0x0102030405060708ull;
  store.Write(&eight, 8);
  uint32_t four = 0;
  EXPECT_FATAL(store.Read(&four, 4),
               "Failed to fetch data from battle state:  Sizes do not match: state:8 != call:4");

  BattleState writeAfterRead;
  writeAfterRead.Write(&four, 4);
  // One successful read is enough to forbid writing. It also consumes the only record, so the
  // later Read reports the end of the data.
  writeAfterRead.Read(&four, 4);
  EXPECT_FATAL(writeAfterRead.Write(&four, 4), "Trying to write to a battle state we have read from...");
  EXPECT_FATAL(writeAfterRead.Read(&four, 4), "BattleState::Read past the end of stored data:  size 4");

  // A store that never held data fails with a different message from one whose records are used
  // up.
  BattleState empty;
  EXPECT_FATAL(empty.Read(&four, 4), "mData && \"No data in BattleState.\"");
}

TEST(BattleState, UncompressedDataReadsPaddedRecords) {
  // size 3 "abc" pad, size 4 "wxyz"
  const uint8_t raw[] = {3, 0, 0, 0, 'a', 'b', 'c', 0, 4, 0, 0, 0, 'w', 'x', 'y', 'z'};
  BattleState store;
  // Without compression the data block is the record stream itself, with no block lengths or zlib
  // blobs around it. The mode outlasts SetData, so the later calls here are read the same way.
  store.SetCompressed(false);
  store.SetData(raw, sizeof(raw));
  char three[3], four[4];
  store.Read(three, 3);
  store.Read(four, 4);
  EXPECT_EQ(std::memcmp(three, "abc", 3), 0);
  EXPECT_EQ(std::memcmp(four, "wxyz", 4), 0);
  EXPECT_FATAL(store.Read(four, 4), "BattleState::Read past the end of stored data:  size 4");

  // A record whose bytes would run past the used size.
  const uint8_t cut[] = {8, 0, 0, 0, 'a', 'b', 'c', 'd'};
  // The record claims 8 bytes after its length field, but only 4 of the 8 given bytes remain.
  store.SetData(cut, sizeof(cut));
  char eight[8];
  EXPECT_FATAL(store.Read(eight, 8), "BattleState::Read past the end of stored data:  size 8");
  store.SetData(cut, sizeof(cut));
  // This record is both cut short and of another size than asked for. The message shows that the
  // size comparison comes before the check against the end.
  EXPECT_FATAL(store.Read(four, 4),
               "Failed to fetch data from battle state:  Sizes do not match: state:8 != call:4");
}

TEST(BattleState, CopyAndSetDataStartReadingAgain) {
  const std::vector<uint32_t> sizes = {12, 9000, 5};
  BattleState store;
  store.SetVersion(4100);
  WriteRecords(store, sizes);
  BattleState copy;
  store.CopyTo(copy);
  EXPECT_EQ(copy.GetVersion(), 4100u);
  ExpectRecords(copy, sizes);

  BattleState fromBytes;
  // Only bytes and their count are passed, so the receiving store's mode must suit them. A new
  // store is compressed, as the copied blocks are.
  fromBytes.SetData(copy.GetData(), copy.GetDataSize());
  ExpectRecords(fromBytes, sizes);
  // SetData puts a store that was being read back at its start.
  fromBytes.SetData(copy.GetData(), copy.GetDataSize());
  ExpectRecords(fromBytes, sizes);
}

TEST(BattleState, FreeMakesAnEmptyWritableStore) {
  BattleState store;
  WriteRecords(store, {16});
  ExpectRecords(store, {16});
  // After the reads above a Write would be fatal, and Free lifts that as well as dropping the
  // data.
  store.Free();
  EXPECT_EQ(store.GetDataSize(), 0u);
  WriteRecords(store, {7, 3});
  ExpectRecords(store, {7, 3});
}

TEST(BattleState, DeltaTurnsBaseIntoTargetWhateverTheirLengths) {
  struct Case { std::vector<uint32_t> base, target; };
  const Case cases[] = {
      {{100, 9000}, {100, 9000, 40}},       // target longer
      {{100, 9000, 40, 20000}, {100, 10}},  // target shorter
      {{64}, {64}},                         // same records: an all-zero difference
      {{}, {30}},                           // empty base
  };
  for (const Case& c : cases) {
    BattleState base, target;
    WriteRecords(base, c.base);
    WriteRecords(target, c.target);
    // The difference is asked of the target, with the base as argument, and is later applied to a
    // copy of the base.
    std::vector<uint8_t> delta = target.MakeDelta(base);

    BattleState rebuilt;
    base.CopyTo(rebuilt);
    ASSERT_TRUE(rebuilt.ApplyDelta(delta.data(), static_cast<uint32_t>(delta.size())));
    ASSERT_EQ(rebuilt.GetDataSize(), target.GetDataSize());
    // The finished data blocks must match byte for byte, not just the records in them. Reading
    // afterwards shows that applying a difference leaves the store at its start.
    EXPECT_EQ(std::memcmp(rebuilt.GetData(), target.GetData(), target.GetDataSize()), 0);
    ExpectRecords(rebuilt, c.target);
  }
}

TEST(BattleState, DeltaIsBaseMinusTargetBytewise) {
  BattleState base, target;
  const uint8_t y[] = {10, 0, 200};
  const uint8_t x[] = {3, 1, 200, 7};
  // These bytes form no valid zlib block, which does not matter because the difference is taken
  // over the raw data block.
  base.SetData(y, sizeof(y));
  target.SetData(x, sizeof(x));
  std::vector<uint8_t> blob = target.MakeDelta(base);
  uint8_t delta[4];
  uint32_t out = 0;
  ASSERT_EQ(ZlibRes::Decompress(blob.data(), delta, &out, static_cast<uint32_t>(blob.size()), 4), 0);
  ASSERT_EQ(out, 4u);
  // Each byte is base minus target modulo 256, with the shorter side taken as zeros: 10 - 3 = 7, 0
  // - 1 = 255, 200 - 200 = 0, and 0 - 7 = 249 past the end of the base.
  EXPECT_EQ(delta[0], 7);
  EXPECT_EQ(delta[1], 255);
  EXPECT_EQ(delta[2], 0);
  EXPECT_EQ(delta[3], 249);
}

TEST(BattleState, BrokenDeltaChangesNothing) {
  BattleState store;
  const uint8_t bytes[] = {1, 2, 3, 4};
  store.SetData(bytes, 4);
  BattleState other;
  other.SetData(bytes, 2);
  // Intact, this difference would shrink the store from 4 bytes to 2, so a partly applied one
  // would show in the final checks.
  std::vector<uint8_t> blob = other.MakeDelta(store);
  blob.resize(blob.size() - 3);
  EXPECT_FALSE(store.ApplyDelta(blob.data(), static_cast<uint32_t>(blob.size())));
  // Two bytes cannot even hold the four-byte size field at the front.
  EXPECT_FALSE(store.ApplyDelta(blob.data(), 2));
  // A size field no stream of that length can reach is refused before room is made for it.
  std::vector<uint8_t> bloated = other.MakeDelta(store);
  KernelWriteLE32(bloated.data(), 200u << 20);
  // The log already holds text from earlier calls, so its length is noted and only what follows is
  // compared.
  size_t logBefore = testsupport::ReadFileBytes(KernelGetLogPath()).size();
  EXPECT_FALSE(store.ApplyDelta(bloated.data(), static_cast<uint32_t>(bloated.size())));
  EXPECT_EQ(testsupport::ReadFileBytes(KernelGetLogPath()).substr(logBefore),
            "WARNING: Corrupt battle state difference: bad size\n");
  ASSERT_EQ(store.GetDataSize(), 4u);
  EXPECT_EQ(std::memcmp(store.GetData(), bytes, 4), 0);
}

TEST(BattleState, CorruptBlocksStopReadingWithAReportNotAMemoryError) {
  BattleState good;
  WriteRecords(good, {9000});
  BattleState copy;
  good.CopyTo(copy);
  std::vector<uint8_t> data(copy.GetData(), copy.GetData() + copy.GetDataSize());

  std::vector<uint8_t> longBlock = data;
  // Byte 1 is the second lowest of the little-endian length, which becomes at least 0xFF00, or
  // 65280, while the whole data block is far shorter.
  longBlock[1] = 0xFF;  // the first block's length runs past the used size
  BattleState store;
  store.SetData(longBlock.data(), static_cast<uint32_t>(longBlock.size()));
  uint8_t out[9000];
  EXPECT_FATAL_CONTAINS(store.Read(out, 9000), "block past the used size");

  std::vector<uint8_t> bigBlock = data;
  // The offset skips the block's four-byte length to reach the blob's size field. A full block's
  // 8192 is 0x2000, so this byte turns it into 0x4000.
  bigBlock[4 + 1] = 0x40;  // the first blob claims 16384 + bytes
  store.SetData(bigBlock.data(), static_cast<uint32_t>(bigBlock.size()));
  EXPECT_FATAL_CONTAINS(store.Read(out, 9000), "block larger than the staging buffer");
}

}  // namespace

namespace {

std::string ChunkText(BattleState& store) {
  return worldtest::StreamText([&](std::FILE* stream) { store.WriteChunk(stream); });
}

// Parses the lines as a received file would be, and reads them into `store`.
EBattleChunkRead ReadLines(BattleState& store, const std::string& text) {
  // Syntax errors are returned for the next line to check, so a Corrupt result comes from what the
  // lines say and not from text that failed to parse.
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  EXPECT_FALSE(file.HasError()) << file.GetError();
  return store.ReadChunk(*file.GetDefaultChunk());
}

std::string BinaryLines(const uint8_t* bytes, uint32_t count) {
  return worldtest::StreamText([&](std::FILE* stream) { WriteTagBinary(stream, "BB", bytes, count); });
}

TEST(BattleStateChunk, SaveLinesReadBackAsTheSameRecords) {
  const std::vector<uint32_t> sizes = {4, 10000, 1};
  BattleState store;
  store.SetVersion(4100);
  WriteRecords(store, sizes);
  std::string text = ChunkText(store);
  EXPECT_EQ(text.rfind("BBSIZE ", 0), 0u);
  // Numbers in the chunk are hexadecimal: version 4100 is written as 1004.
  EXPECT_NE(text.find("\nBBVRSN 1004\nBBCOMP TRUE\n"), std::string::npos);

  BattleState loaded;
  EXPECT_EQ(ReadLines(loaded, text), EBattleChunkRead::CompressFlag);
  EXPECT_EQ(loaded.GetVersion(), 4100u);
  EXPECT_TRUE(loaded.IsCompressed());
  ExpectRecords(loaded, sizes);
}

TEST(BattleStateChunk, WithoutCompressFlagTheRecordsAreUncompressed) {
  // Two records of 8 bytes each: a length of 2 with two data and two padding bytes, then a length
  // of 1 with one data and three padding bytes.
  const uint8_t raw[] = {2, 0, 0, 0, 'h', 'i', 0, 0, 1, 0, 0, 0, '!', 0, 0, 0};
  std::string text = "BBSIZE 10\n" + BinaryLines(raw, sizeof(raw));
  text.replace(text.find("10\n"), 2, "10");  // hex 0x10 = 16 bytes
  BattleState store;
  EXPECT_EQ(ReadLines(store, text), EBattleChunkRead::NoCompressFlag);
  // The store began compressed, so the missing BBCOMP line has switched the mode.
  EXPECT_FALSE(store.IsCompressed());
  EXPECT_EQ(store.GetVersion(), 0u);
  char two[2], one[1];
  store.Read(two, 2);
  store.Read(one, 1);
  EXPECT_EQ(std::string(two, 2), "hi");
  EXPECT_EQ(one[0], '!');
}

// A received save is checked whole before it replaces anything.
TEST(BattleStateChunk, CorruptChunksAreRefusedAndKeepTheStore) {
  BattleState source;
  WriteRecords(source, {9000, 20});
  BattleState flushed;
  source.CopyTo(flushed);
  std::vector<uint8_t> data(flushed.GetData(), flushed.GetData() + flushed.GetDataSize());
  // The declared size is passed apart from the bytes, so a case can make the two disagree. It is
  // printed in hexadecimal, as ReadChunk expects.
  auto chunkOf = [](const std::vector<uint8_t>& bytes, uint32_t declared) {
    char size[32];
    std::snprintf(size, sizeof(size), "BBSIZE %X\n", declared);
    return size + BinaryLines(bytes.data(), static_cast<uint32_t>(bytes.size())) + "BBCOMP TRUE\n";
  };

  std::vector<uint8_t> lengthPastEnd = data;
  lengthPastEnd[2] = 0x7F;
  std::vector<uint8_t> hugeBlock = data;
  hugeBlock[4 + 2] = 0x01;  // the first blob claims 65536 + bytes
  std::vector<uint8_t> garbage = data;
  // Bytes 0 to 3 are the block length and 4 to 7 the blob's size. Starting at 12 leaves both
  // plausible, so the fault is found only by inflating.
  for (size_t i = 12; i < 40; ++i) garbage[i] ^= 0x5A;
  // Drops the end of the last block. Its case declares the shortened size, so the byte count
  // agrees and the block walk has to find the fault.
  std::vector<uint8_t> cut(data.begin(), data.end() - 8);

  const uint32_t used = static_cast<uint32_t>(data.size());
  struct Case { std::string text; const char* fault; };
  const Case cases[] = {
      {chunkOf(data, used + 1), "BB lines do not hold BBSIZE bytes"},
      {chunkOf(data, used - 4), "BB lines do not hold BBSIZE bytes"},
      {chunkOf(data, 0xFFFFFFF0u), "BBSIZE too large"},
      {chunkOf(lengthPastEnd, used), "block past the used size"},
      {chunkOf(hugeBlock, used), "block larger than the staging buffer"},
      {chunkOf(garbage, used), "block does not inflate to its size"},
      {chunkOf(cut, static_cast<uint32_t>(cut.size())), "block past the used size"},
      // A chunk without its size line (an empty file is one) is refused, not fatal.
      {"", "no BBSIZE line"},
      {"BBVRSN 1\nBBCOMP TRUE\n", "no BBSIZE line"},
      {"BBSIZE\nBBCOMP TRUE\n", "no BBSIZE line"},
  };
  for (const Case& c : cases) {
    BattleState store;
    WriteRecords(store, {3});
    BattleState kept;
    store.CopyTo(kept);
    size_t logBefore = testsupport::ReadFileBytes(KernelGetLogPath()).size();
    // The chunk is read into a store that already holds a record, so a refusal that had changed
    // anything would make the later ExpectRecords fail.
    EXPECT_EQ(ReadLines(kept, c.text), EBattleChunkRead::Corrupt) << c.fault;
    std::string logged = testsupport::ReadFileBytes(KernelGetLogPath()).substr(logBefore);
    // Comparing all the appended text shows that a refusal logs exactly one warning, naming the
    // first fault found.
    EXPECT_EQ(logged, std::string("WARNING: Corrupt battle state: ") + c.fault + "\n");
    ExpectRecords(kept, {3});
  }
}

}  // namespace
