#include "kernel/hash/KernelHash.h"

#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One bit at a time, straight from the definition, to hold the table-driven code against.
uint32_t ReferenceKeyedCrc(uint32_t key, const std::string& bytes, uint32_t crc) {
  for (unsigned char b : bytes) {
    crc ^= uint32_t{b} << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ key : crc << 1;
  }
  return crc;
}

TEST(KernelHashTest, StringHashValues) {
  EXPECT_EQ(KernelStringHash(""), 0x811C9DC5u);
  EXPECT_EQ(KernelStringHash("A"), 0xF04A3EFAu);
  EXPECT_EQ(KernelStringHash("A"), 0x811C9DC5u * 101u + 65u);
  // Bytes from 0x80 up count as negative.
  EXPECT_EQ(KernelStringHash("\xE9"), 0x811C9DC5u * 101u - 23u);
  EXPECT_EQ(KernelStringHash("AB"), (0x811C9DC5u * 101u + 65u) * 101u + 66u);
}

TEST(KernelHashTest, NoCaseHashFoldsOnlyAtoZ) {
  EXPECT_EQ(KernelStringHashNoCase("Tiles"), KernelStringHashNoCase("TILES"));
  EXPECT_EQ(KernelStringHashNoCase("Tiles"), KernelStringHash("TILES"));
  EXPECT_NE(KernelStringHash("Tiles"), KernelStringHash("TILES"));
  EXPECT_EQ(KernelStringHashNoCase("\xE9t\xC9"), KernelStringHash("\xE9T\xC9"));
  EXPECT_EQ(KernelStringHashNoCase(""), 0x811C9DC5u);
}

TEST(KernelHashTest, KeyedCrcKnownValues) {
  EXPECT_EQ(KernelCRC32(0x04C11DB7u, "123456789", 9), 0x89A1897Fu);
  EXPECT_EQ(KernelCRC32(0x04C11DB7u, "", 0), 0u);
  EXPECT_EQ(KernelCRC32(0x04C11DB7u, "", 0, true, 0x1234u), 0x1234u);
  // The start value is ignored unless asked for.
  EXPECT_EQ(KernelCRC32(0x04C11DB7u, "123456789", 9, false, 0x1234u), 0x89A1897Fu);
}

TEST(KernelHashTest, KeyedCrcZeroKeyIsFatal) {
  EXPECT_FATAL(KernelCRC32(0, "abc", 3), "key != 0 && \"Zero CRC Key\"");
  EXPECT_FATAL(KernelCRC32(0, "", 0), "key != 0 && \"Zero CRC Key\"");
  EXPECT_FATAL(KernelCRC32Zeros(0, 1, 1), "key != 0 && \"Zero CRC Key\"");
}

TEST(KernelHashTest, KeyedCrcMatchesBitwiseDefinitionForEveryLengthAndKey) {
  std::string bytes;
  uint32_t x = 12345;
  for (int i = 0; i < 300; ++i) {
    x = x * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(x >> 23));
  }
  // More keys than the table cache holds, interleaved, so that entries are evicted and rebuilt.
  const std::vector<uint32_t> keys = {0x04C11DB7u, CRC_KEY_PARSER_FILE, CRC_KEY_SCRIPT, CRC_KEY_SQUADS,
                                      CRC_KEY_MAP_BLOCK, CRC_KEY_ACHIEVEMENTS, 1u, 0x80000000u};
  for (size_t offset : {0u, 1u, 3u, 7u}) {
    for (size_t length = 0; length <= 40; ++length) {
      for (uint32_t key : keys) {
        std::string piece = bytes.substr(offset, length);
        ASSERT_EQ(KernelCRC32(key, piece.data(), static_cast<uint32_t>(piece.size()), true, 0xA5A5F00Fu),
                  ReferenceKeyedCrc(key, piece, 0xA5A5F00Fu))
            << "offset " << offset << " length " << length << " key " << key;
      }
    }
  }
  EXPECT_EQ(KernelCRC32(CRC_KEY_SCRIPT, bytes.data(), 300), ReferenceKeyedCrc(CRC_KEY_SCRIPT, bytes, 0));
}

// A block that ends in zeros: its start's CRC moved on by the zeros is the CRC of the whole,
// for tails short and long (past the lane length), from a start of 0 or a start value.
TEST(KernelHashTest, KeyedCrcMovedOnByZerosIsTheCrcOfTheZeroPaddedBlock) {
  const std::string start = "tile images";
  for (uint32_t key : {CRC_KEY_MAP_BLOCK, 0x04C11DB7u, 1u}) {
    for (uint32_t zeros : {0u, 1u, 7u, 8u, 63u, 4096u, 65536u - 11u}) {
      std::string padded = start;
      padded.append(zeros, '\0');
      const uint32_t whole = KernelCRC32(key, padded.data(), static_cast<uint32_t>(padded.size()));
      EXPECT_EQ(KernelCRC32Zeros(key, KernelCRC32(key, start.data(), static_cast<uint32_t>(start.size())), zeros), whole)
          << "key " << key << " zeros " << zeros;
      EXPECT_EQ(KernelCRC32Zeros(key, 0, zeros), KernelCRC32(key, padded.data() + start.size(), zeros))
          << "key " << key << " zeros " << zeros;
      EXPECT_EQ(KernelCRC32Zeros(key, 0x1234u, zeros), KernelCRC32(key, padded.data() + start.size(), zeros, true, 0x1234u))
          << "key " << key << " zeros " << zeros;
    }
  }
}

// Long blocks run as lanes joined afterwards; the joins must give the bitwise CRC whatever the
// key, the start value and the bytes left over after the lanes.
TEST(KernelHashTest, KeyedCrcOfLongBlocksMatchesBitwiseDefinition) {
  std::string bytes;
  uint32_t x = 777;
  for (int i = 0; i < 70000; ++i) {
    x = x * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(x >> 23));
  }
  for (uint32_t key : {CRC_KEY_PARSER_FILE, CRC_KEY_MAP_BLOCK, 1u, 0x80000000u}) {
    for (size_t length : {3071u, 3072u, 3073u, 3095u, 3096u, 10007u, 65536u, 70000u}) {
      std::string block = bytes.substr(70000 - length);
      for (uint32_t start : {0u, 0xFFFFFFFFu}) {
        ASSERT_EQ(KernelCRC32(key, block.data(), static_cast<uint32_t>(block.size()), true, start),
                  ReferenceKeyedCrc(key, block, start))
            << "key " << key << " length " << length << " start " << start;
      }
    }
  }
}

TEST(KernelHashTest, KeyedCrcInPiecesEqualsWhole) {
  const std::string text = "The quick brown fox jumps over the lazy dog, twice over.";
  uint32_t whole = KernelCRC32(CRC_KEY_PARSER_FILE, text.data(), static_cast<uint32_t>(text.size()));
  uint32_t first = KernelCRC32(CRC_KEY_PARSER_FILE, text.data(), 13);
  uint32_t both = KernelCRC32(CRC_KEY_PARSER_FILE, text.data() + 13, static_cast<uint32_t>(text.size() - 13),
                              true, first);
  EXPECT_EQ(both, whole);
}

TEST(KernelHashTest, StandardCrc32) {
  EXPECT_EQ(CRC32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(CRC32("", 0), 0u);
  EXPECT_EQ(CRC32("a", 1), 0xE8B7BE43u);
  EXPECT_EQ(CRC32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

}  // namespace
