/*
 * Pins down the byte layout of a written TVizItem record and the way it is read back. One test
 * fills an item, writes it, checks bytes at fixed offsets and then reads the record into a second
 * item. The other reads a record with no zero byte in it, to test the text fields alone.
 */
#include "world/units/VizItem.h"

#include "kernel/KernelEndian.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(VizItemTest, RecordLayoutAndRoundTrip) {
  TVizItem item;
  item.Type = VIZ_SPOT_ANIM;
  std::strcpy(item.animFile, "SMOKE.ANM");
  std::strcpy(item.string, "IDS_HELLO");
  // The pointers are set to non-null values so that the zeros expected later can only come from
  // the writer leaving them out.
  item.Unit = reinterpret_cast<CUnit*>(&item);
  item.animName = "FIRE";
  item.next = &item;
  item.x = -250;
  item.y = 1234;
  item.data = 7;
  item.Colour = 0xFF10E020u;
  item.Mask = -99;
  item.endFrame = -1;
  for (int i = 0; i < 12; ++i) item.params[i] = i * 11 - 3;
  item.sequenceId = 0x4000002u;
  item.done = 1;

  std::uint8_t bytes[VIZ_ITEM_RECORD_SIZE];
  // With 0xEE underneath, a gap the writer skipped would show up, so the zeros at 185 to 187 must
  // have been written.
  std::memset(bytes, 0xEE, sizeof bytes);
  WriteVizItem(item, bytes);
  EXPECT_EQ(KernelReadLE32(bytes + 0), 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "SMOKE.ANM");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 36), "IDS_HELLO");
  EXPECT_EQ(KernelReadLE32(bytes + 104), static_cast<std::uint32_t>(-250));
  EXPECT_EQ(KernelReadLE32(bytes + 108), 1234u);
  EXPECT_EQ(KernelReadLE32(bytes + 112), 7u);
  EXPECT_EQ(KernelReadLE32(bytes + 120), 0xFF10E020u);
  EXPECT_EQ(KernelReadLE32(bytes + 124), static_cast<std::uint32_t>(-99));
  EXPECT_EQ(KernelReadLE32(bytes + 128), 0xFFFFFFFFu);
  EXPECT_EQ(KernelReadLE32(bytes + 132), static_cast<std::uint32_t>(-3));
  // The twelve params start at 132, four bytes each, so the last is at 132 + 11 * 4 = 176 and
  // holds 11 * 11 - 3 = 118.
  EXPECT_EQ(KernelReadLE32(bytes + 176), 118u);
  EXPECT_EQ(KernelReadLE32(bytes + 180), 0x4000002u);
  EXPECT_EQ(bytes[184], 1);
  // The unit, the animation name and the chain link are never written.
  for (std::size_t offset : {100u, 116u, 188u}) EXPECT_EQ(KernelReadLE32(bytes + offset), 0u) << offset;
  for (std::size_t offset : {185u, 186u, 187u}) EXPECT_EQ(bytes[offset], 0) << offset;

  TVizItem back = ReadVizItem(bytes);
  EXPECT_EQ(back.Type, item.Type);
  EXPECT_STREQ(back.animFile, item.animFile);
  EXPECT_STREQ(back.string, item.string);
  EXPECT_EQ(back.x, item.x);
  EXPECT_EQ(back.Colour, item.Colour);
  EXPECT_EQ(back.Mask, item.Mask);
  EXPECT_EQ(back.endFrame, item.endFrame);
  EXPECT_EQ(back.params[11], item.params[11]);
  EXPECT_EQ(back.sequenceId, item.sequenceId);
  EXPECT_EQ(back.done, 1);
  EXPECT_EQ(back.Unit, nullptr);
  EXPECT_EQ(back.animName, nullptr);
  EXPECT_EQ(back.next, nullptr);
}

TEST(VizItemTest, ReadTextsStayTerminated) {
  std::uint8_t bytes[VIZ_ITEM_RECORD_SIZE];
  // No text ends by itself here, so the reader has to put a terminator in each field's last byte.
  std::memset(bytes, 'A', sizeof bytes);
  TVizItem item = ReadVizItem(bytes);
  EXPECT_EQ(std::strlen(item.animFile), VIZ_ANIM_FILE_SIZE - 1);
  EXPECT_EQ(std::strlen(item.string), VIZ_STRING_SIZE - 1);
}

}  // namespace
