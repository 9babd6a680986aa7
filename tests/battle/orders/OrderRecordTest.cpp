/*
 * Pins the byte layout of an order record, so that a changed offset, width or byte order fails
 * here. One test writes a record, checks the bytes and reads the same buffer back. The other gives
 * the reader a buffer that holds no zero byte.
 */
#include "battle/orders/OrderRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::uint32_t At(const std::uint8_t (&bytes)[ORDER_RECORD_SIZE], std::size_t offset) {
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

TEST(OrderRecordTest, TheRecordLiesAtItsOffsetsLittleEndianWithoutItsScript) {
  TOrderRecord record;
  record.kind = ORDER_KIND_CUSTOM;
  record.tick = 0x01020304;
  record.owner = -2;
  record.seedBefore = 0xA1B2C3D4u;
  record.seedAfter = 0x11223344u;
  record.function = 9;
  for (std::int32_t i = 0; i < ORDER_ARG_COUNT; ++i) record.args[i] = 100 + i;
  record.args[11] = -7;
  record.scriptId = 0x5CE00000u;
  std::strcpy(record.name, "UNIT_MOVE");

  std::uint8_t bytes[ORDER_RECORD_SIZE];
  // The fill is not zero, so a byte the writer skips fails the checks of the script id and the
  // name's padding.
  std::memset(bytes, 0xEE, sizeof bytes);
  WriteOrderRecord(record, bytes);
  const std::uint8_t head[] = {5, 0, 0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1,
                               0x44, 0x33, 0x22, 0x11, 9, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(At(bytes, 24 + 4 * i), 100 + i) << i;
  // The twelfth argument lies at 24 + 4 * 11 = 68, and -7 is 0xFFFFFFF9 in two's complement.
  EXPECT_EQ(At(bytes, 68), 0xFFFFFFF9u);
  EXPECT_EQ(At(bytes, 72), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 76)), "UNIT_MOVE");
  for (std::size_t i = 76 + 9; i < ORDER_RECORD_SIZE; ++i) EXPECT_EQ(bytes[i], 0) << i;

  TOrderRecord back = ReadOrderRecord(bytes);
  EXPECT_EQ(back.kind, record.kind);
  EXPECT_EQ(back.tick, record.tick);
  EXPECT_EQ(back.owner, record.owner);
  EXPECT_EQ(back.seedBefore, record.seedBefore);
  EXPECT_EQ(back.seedAfter, record.seedAfter);
  EXPECT_EQ(back.function, record.function);
  EXPECT_EQ(std::memcmp(back.args, record.args, sizeof back.args), 0);
  EXPECT_EQ(back.scriptId, 0u);
  EXPECT_STREQ(back.name, "UNIT_MOVE");
}

TEST(OrderRecordTest, AReadNameIsTerminatedWhateverTheBytesHold) {
  std::uint8_t bytes[ORDER_RECORD_SIZE];
  std::memset(bytes, 'A', sizeof bytes);
  TOrderRecord back = ReadOrderRecord(bytes);
  EXPECT_EQ(std::strlen(back.name), ORDER_NAME_SIZE - 1);
  EXPECT_EQ(back.scriptId, 0u);
}

}  // namespace
