// Our DDS writer against our reader: every format and shape it writes reads back as written
// (uncompressed levels exactly, DXT blocks close to the picture), mip levels are the rounded
// means of the level above, and what it cannot write is refused with nothing written.
#include "platform/gfx/GfxDds.h"
#include "platform/gfx/GfxDdsWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// B, G, R, A pixels that differ from their neighbours in every channel.
GfxDdsImage Picture(std::uint32_t width, std::uint32_t height, std::uint32_t faces) {
  GfxDdsImage image;
  image.width = width, image.height = height, image.faces = faces;
  image.pixels.resize(std::size_t{width} * height * 4 * faces);
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : image.pixels) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return image;
}

// A level of a face as the reader decodes it into B, G, R, A.
Bytes ReadBack(const Bytes& file, const GfxDdsInfo& info, std::uint32_t face, std::uint32_t level) {
  const std::uint32_t w = GfxDdsLevelWidth(info, level), h = GfxDdsLevelHeight(info, level);
  Bytes out(std::size_t{w} * h * 4);
  EXPECT_TRUE(GfxDdsCopyLevel(info, file.data(), face, level, D3DFMT_A8R8G8B8, out.data(), std::size_t{w} * 4));
  return out;
}

TEST(DdsWriter, UncompressedFilesReadBackLevelForLevel) {
  struct Case {
    D3DFORMAT format;
    std::uint32_t width, height, faces, levels;
    std::uint32_t expectLevels;
  };
  const Case cases[] = {
      {D3DFMT_R8G8B8, 8, 8, 1, 1, 1},    {D3DFMT_R8G8B8, 8, 4, 1, 0, 4},   {D3DFMT_X8R8G8B8, 16, 16, 1, 0, 5},
      {D3DFMT_A8R8G8B8, 4, 4, 1, 2, 2},  {D3DFMT_A8R8G8B8, 8, 8, 6, 0, 4}, {D3DFMT_R8G8B8, 4, 4, 6, 1, 1},
      {D3DFMT_A8R8G8B8, 1, 1, 1, 0, 1},  {D3DFMT_X8R8G8B8, 5, 3, 1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height << " faces " << c.faces);
    const GfxDdsImage image = Picture(c.width, c.height, c.faces);
    Bytes file;
    ASSERT_TRUE(GfxWriteDds(image, c.format, c.levels, file));
    GfxDdsInfo info;
    ASSERT_TRUE(GfxReadDdsHeader(file.data(), file.size(), info));
    EXPECT_EQ(info.stored, c.format);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.levels, c.expectLevels);
    EXPECT_EQ(info.faces, c.faces);
    EXPECT_EQ(info.hasAlpha, c.format == D3DFMT_A8R8G8B8);
    // Nothing follows the last level.
    const std::uint32_t last = info.levels - 1;
    EXPECT_EQ(GfxDdsLevelData(info, file.data(), info.faces - 1, last) +
                  std::size_t{GfxDdsRowBytes(info, last)} * GfxDdsRowCount(info, last),
              file.data() + file.size());
    const std::size_t faceBytes = std::size_t{c.width} * c.height * 4;
    for (std::uint32_t face = 0; face < c.faces; ++face) {
      const auto chain = GfxDdsMipChain(image.pixels.data() + face * faceBytes, c.width, c.height, info.levels);
      for (std::uint32_t level = 0; level < info.levels; ++level) {
        Bytes expected = chain[level];
        if (c.format != D3DFMT_A8R8G8B8) {
          for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 0xFF;
        }
        EXPECT_EQ(ReadBack(file, info, face, level), expected) << "face " << face << " level " << level;
      }
    }
  }
}

TEST(DdsWriter, EachMipLevelIsTheRoundedMeanOfTheLevelAbove) {
  // A 4 x 2 picture: level 1 is 2 x 1 (each pixel the mean of a 2 x 2 square), level 2 is
  // 1 x 1 (the mean of level 1's one row: its two pixels, each counted twice).
  const std::uint8_t red[4 * 2] = {0, 255, 10, 11,  //
                                   1, 255, 20, 30};
  Bytes top(4 * 2 * 4, 0);
  for (int i = 0; i < 8; ++i) top[std::size_t(i) * 4 + 2] = red[i];
  const auto chain = GfxDdsMipChain(top.data(), 4, 2, 0);
  ASSERT_EQ(chain.size(), 3u);
  ASSERT_EQ(chain[1].size(), 2u * 4);
  EXPECT_EQ(chain[1][2], (0 + 255 + 1 + 255 + 2) / 4);
  EXPECT_EQ(chain[1][6], (10 + 11 + 20 + 30 + 2) / 4);
  ASSERT_EQ(chain[2].size(), 4u);
  EXPECT_EQ(chain[2][2], (128 + 18 + 128 + 18 + 2) / 4);
  EXPECT_EQ(chain[2][0], 0);
}

TEST(DdsWriter, DxtFilesReadBackCloseToThePicture) {
  // Colours along one line through each block survive it; DXT1 keeps no alpha, DXT3 keeps it in 4 bits and DXT5
  // interpolates it.
  struct Case {
    D3DFORMAT format;
    std::uint32_t faces;
    bool alpha;
  };
  const Case cases[] = {{D3DFMT_DXT1, 1, false}, {D3DFMT_DXT3, 1, true}, {D3DFMT_DXT5, 1, true}, {D3DFMT_DXT5, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " faces " << c.faces);
    GfxDdsImage image;
    image.width = image.height = 16;
    image.faces = c.faces;
    for (std::uint32_t f = 0; f < c.faces; ++f)
      for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
          const std::uint8_t p[4] = {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(x * 8),
                                     static_cast<std::uint8_t>(40 * f), static_cast<std::uint8_t>(255 - y * 8)};
          image.pixels.insert(image.pixels.end(), p, p + 4);
        }
    Bytes file;
    ASSERT_TRUE(GfxWriteDds(image, c.format, 0, file));
    GfxDdsInfo info;
    ASSERT_TRUE(GfxReadDdsHeader(file.data(), file.size(), info));
    EXPECT_EQ(info.stored, c.format);
    EXPECT_EQ(info.levels, 5u);
    EXPECT_EQ(info.faces, c.faces);
    for (std::uint32_t f = 0; f < c.faces; ++f) {
      const Bytes back = ReadBack(file, info, f, 0);
      for (std::size_t i = 0; i < back.size(); ++i) {
        const int want = (i % 4 == 3 && !c.alpha) ? 255 : image.pixels[f * 16 * 16 * 4 + i];
        ASSERT_LE(std::abs(back[i] - want), 20) << "face " << f << " byte " << i;
      }
      // The smallest level is the mean colour, within the blocks' rounding.
      const Bytes smallest = ReadBack(file, info, f, 4);
      EXPECT_LE(std::abs(smallest[0] - 120), 12);
    }
  }
}

TEST(DdsWriter, WhatCannotBeWrittenIsRefused) {
  struct Case {
    const char* what;
    GfxDdsImage image;
    D3DFORMAT format;
    std::uint32_t levels;
  };
  GfxDdsImage short_ = Picture(4, 4, 1);
  short_.pixels.pop_back();
  GfxDdsImage twoFaces = Picture(4, 4, 2);
  GfxDdsImage oblongCube = Picture(8, 4, 6);
  GfxDdsImage empty;
  GfxDdsImage huge;
  huge.width = GFX_DDS_MAX_SIZE * 2, huge.height = 1;
  const Case cases[] = {
      {"a format it does not write", Picture(4, 4, 1), D3DFMT_R5G6B5, 1},
      {"pixels short of the size", short_, D3DFMT_A8R8G8B8, 1},
      {"two faces", twoFaces, D3DFMT_A8R8G8B8, 1},
      {"an oblong cube", oblongCube, D3DFMT_A8R8G8B8, 1},
      {"no pixels", empty, D3DFMT_R8G8B8, 1},
      {"wider than a texture may be", huge, D3DFMT_R8G8B8, 1},
      {"more levels than the size has", Picture(4, 4, 1), D3DFMT_R8G8B8, 4},
  };
  for (const Case& c : cases) {
    Bytes file = {1, 2, 3};
    EXPECT_FALSE(GfxWriteDds(c.image, c.format, c.levels, file)) << c.what;
    EXPECT_TRUE(file.empty()) << c.what;
  }
}

}  // namespace
