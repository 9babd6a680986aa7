/*
 * Builds small TGA files in memory, decodes them and compares the resulting texture byte for byte.
 * `TgaFile` puts a header made from the layout in front of the given data, `Decode` passes the
 * buffer on with its real length, and `Image` copies the decoded pixels out. The layout's values
 * are image type, width, height, depth and descriptor; type 2 is raw true colour and type 10 the
 * same with run-length packets. A decoded image has its top row first and keeps the file's byte
 * order within a pixel, while a refused file must leave the texture as it was.
 */
#include "engine/textures/DecodeTGA.h"
#include "engine/textures/Texture.h"
#include "support/ImageFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::TgaFile;
using testsupport::TgaLayout;

// Rows are taken as packed, with no padding between them. Call it only on a texture that holds an
// image, as after a successful decode.
std::vector<std::uint8_t> Image(const CMTexture& t) {
  const std::size_t bytes = std::size_t{t.mWidth} * t.mHeight * BytesPerPixel(t.mPixelFormat);
  return std::vector<std::uint8_t>(t.GetImage(), t.GetImage() + bytes);
}

bool Decode(CMTexture& t, const std::vector<std::uint8_t>& file) { return DecodeTGA(t, file.data(), file.size()); }

TEST(DecodeTGA, EachDepthGivesItsFormat) {
  struct Case {
    std::uint8_t depth;
    std::uint32_t format, bytes;
  };
  for (const Case& c : {Case{15, 0x5550, 2}, Case{16, 0x5550, 2}, Case{24, 0x8880, 3}, Case{32, 0x8888, 4}}) {
    std::vector<std::uint8_t> pixel = {0x11, 0x22, 0x33, 0x44};
    // Cuts the sample to the depth's pixel size, so 15 and 16 bits both use 0x11, 0x22. The same
    // bytes are expected back, which also shows that no channels are swapped.
    pixel.resize(c.bytes);
    for (std::uint8_t type : {2, 10}) {
      std::vector<std::uint8_t> data = pixel;
      if (type == 10) data.insert(data.begin(), 0x00);  // one raw packet of one pixel
      CMTexture t;
      ASSERT_TRUE(Decode(t, TgaFile({type, 1, 1, c.depth}, data))) << int(c.depth);
      EXPECT_EQ(t.mPixelFormat, c.format);
      EXPECT_EQ(Image(t), pixel) << int(c.depth) << " type " << int(type);
    }
  }
}

TEST(DecodeTGA, BottomUpAndTopDownFilesGiveTheSameImage) {
  // Two rows of two 24-bit pixels: the top row is 1..6, the bottom row 7..12.
  const std::vector<std::uint8_t> top = {1, 2, 3, 4, 5, 6}, bottom = {7, 8, 9, 10, 11, 12};
  std::vector<std::uint8_t> topFirst = top, bottomFirst = bottom;
  topFirst.insert(topFirst.end(), bottom.begin(), bottom.end());
  bottomFirst.insert(bottomFirst.end(), top.begin(), top.end());
  CMTexture a, b;
  // Descriptor bit 0x20 says the top row is stored first. Without it the file runs from the bottom
  // row up and the decoder has to turn the rows round.
  ASSERT_TRUE(Decode(a, TgaFile({2, 2, 2, 24, 0x20}, topFirst)));
  ASSERT_TRUE(Decode(b, TgaFile({2, 2, 2, 24, 0x00}, bottomFirst)));
  EXPECT_EQ(Image(a), topFirst);
  EXPECT_EQ(Image(b), topFirst);
}

TEST(DecodeTGA, RunPacketsExpandLikeTheRawImage) {
  // A 128-pixel row as one run packet (header 0xFF) and as raw pixels.
  std::vector<std::uint8_t> raw;
  for (int i = 0; i < 128; ++i) raw.insert(raw.end(), {0x10, 0x20, 0x30, 0x40});
  CMTexture rle, plain;
  // The high bit of a packet header marks a run and the low seven bits hold the count less one, so
  // 0xFF is a run of 127 + 1 = 128 pixels, the longest possible.
  ASSERT_TRUE(Decode(rle, TgaFile({10, 128, 1, 32}, {0xFF, 0x10, 0x20, 0x30, 0x40})));
  ASSERT_TRUE(Decode(plain, TgaFile({2, 128, 1, 32}, raw)));
  EXPECT_EQ(Image(rle), Image(plain));

  // Mixed packets on two rows, stored bottom row first: each row starts its own packets.
  CMTexture mixed;
  // Header 0x81 repeats AA BB twice and 0x00 adds one raw pixel, which fills the three-pixel
  // bottom row; 0x02 then brings three raw pixels for the top row. In the result the top row comes
  // first.
  ASSERT_TRUE(Decode(mixed, TgaFile({10, 3, 2, 16}, {0x81, 0xAA, 0xBB, 0x00, 0x01, 0x02,    // bottom: run 2, raw 1
                                                     0x02, 1, 2, 3, 4, 5, 6})));          // top: raw 3
  EXPECT_EQ(Image(mixed), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0xAA, 0xBB, 0xAA, 0xBB, 0x01, 0x02}));

  // The same in 24 bits, a run of three pixels after a raw one.
  CMTexture deep;
  ASSERT_TRUE(Decode(deep, TgaFile({10, 4, 1, 24}, {0x00, 1, 2, 3, 0x82, 4, 5, 6})));
  EXPECT_EQ(Image(deep), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 4, 5, 6, 4, 5, 6}));
}

TEST(DecodeTGA, TheImageIdFieldIsSkipped) {
  TgaLayout layout{2, 1, 1, 24};
  // The ID field lies between the 18-byte header and the pixels, so here the pixels start at byte
  // 23.
  layout.idLength = 5;
  CMTexture t;
  ASSERT_TRUE(Decode(t, TgaFile(layout, {9, 8, 7})));
  EXPECT_EQ(Image(t), (std::vector<std::uint8_t>{9, 8, 7}));
}

TEST(DecodeTGA, BrokenFilesAreRefusedAndLeaveTheTextureAlone) {
  TgaLayout mapped{2, 1, 1, 24};
  mapped.colourMapType = 1;
  std::vector<std::uint8_t> idPastTheEnd = TgaFile({2, 1, 1, 24}, {1, 2, 3});
  // Byte 0 of the header is the length of the ID field. A length of 200 would put the pixels at
  // offset 218, far beyond a file of 18 + 3 bytes.
  idPastTheEnd[0] = 200;  // the ID field claims more than the file holds
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
  };
  // Each entry should fail for its named reason alone. The file of height 8193 therefore carries
  // all its pixel bytes, and the raw file cut short has 11 of the 12 bytes that 2 x 2 x 3 needs.
  // In the run past its row, 0x82 means three pixels in a row of two; packets may not cross into
  // the next row.
  std::vector<Case> cases = {
      {"depth 8", TgaFile({2, 1, 1, 8}, {1})},
      {"colour-mapped type 1", TgaFile({1, 1, 1, 24}, {1, 2, 3})},
      {"grey type 3", TgaFile({3, 1, 1, 24}, {1, 2, 3})},
      {"a colour map in a true-colour file", TgaFile(mapped, {1, 2, 3})},
      {"width 0", TgaFile({2, 0, 1, 24}, {})},
      {"height above 8192", TgaFile({2, 1, 8193, 24}, std::vector<std::uint8_t>(8193 * 3))},
      {"raw pixels cut short", TgaFile({2, 2, 2, 24}, std::vector<std::uint8_t>(11))},
      {"an image ID past the end", idPastTheEnd},
      {"a run past its row", TgaFile({10, 2, 2, 24}, {0x82, 1, 2, 3, 0x81, 4, 5, 6})},
      {"a raw packet past its row", TgaFile({10, 2, 2, 24}, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x01, 1, 2, 3, 4, 5, 6})},
      {"packets that end early", TgaFile({10, 2, 2, 24}, {0x81, 1, 2, 3, 0x01, 1, 2, 3})},
      {"a run without its pixel", TgaFile({10, 1, 2, 24}, {0x80, 1, 2, 3, 0x80, 1})},
      {"a header only", TgaFile({2, 1, 1, 24}, {})},
  };
  // Far more pixels than a file of this length could hold, even as runs.
  cases.push_back({"a huge image in a tiny file", TgaFile({10, 8192, 8192, 32}, {0xFF, 1, 2, 3, 4})});
  for (const Case& c : cases) {
    // Starts from a texture with known size, format and content, so that any change made before
    // the file was refused would show.
    CMTexture t(1, 1, 0x8880);
    t.GetImage()[0] = 0x5A;
    EXPECT_FALSE(Decode(t, c.file)) << c.what;
    EXPECT_EQ(t.mWidth, 1u) << c.what;
    EXPECT_EQ(t.mPixelFormat, 0x8880u) << c.what;
    EXPECT_EQ(t.GetImage()[0], 0x5A) << c.what;
  }
  CMTexture t;
  // One byte less than the 18-byte header.
  std::vector<std::uint8_t> shortFile(17, 0);
  EXPECT_FALSE(DecodeTGA(t, shortFile.data(), shortFile.size()));
}

}  // namespace
