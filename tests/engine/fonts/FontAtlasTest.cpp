#include "engine/fonts/FontAtlas.h"

#include "FontTestFolder.h"
#include "engine/DeviceFixture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureFormat.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

FTBitmapChar Cell(uint16_t width, uint16_t height) {
  FTBitmapChar cell;
  cell.width = width;
  cell.height = height;
  return cell;
}

TEST(FontAtlas, PackingStartsAtTheFirstSquareThatHoldsTheArea) {
  const struct {
    uint64_t area;
    int32_t side;
  } cases[] = {{0, 32}, {1024, 32}, {1025, 64}, {4096, 64}, {5000, 128}, {4096ull * 4096, 4096}};
  for (const auto& c : cases) EXPECT_EQ(CFontAtlas::StartSide(c.area), c.side) << c.area;
  EXPECT_FATAL(CFontAtlas::StartSide(4096ull * 4096 + 1), "Too big for texture");
}

TEST(FontAtlas, CellsSplitTheFreeSpaceIntoTheStripBelowAndTheStripBeside) {
  CRectPackPool pool;
  pool.Reserve(8);
  CRectPackNode* root = pool.Reset(32, 32);
  int32_t x = -1, y = -1;
  ASSERT_TRUE(pool.Insert(root, 10, 10, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // The wider leftover is across: below the cell as wide as it, the full-height strip beside.
  ASSERT_FALSE(root->IsLeaf());
  const CRectPackNode& below = *root->child[0];
  const CRectPackNode& beside = *root->child[1];
  EXPECT_EQ((std::vector<int32_t>{below.x, below.y, below.width, below.height}), (std::vector<int32_t>{0, 10, 10, 22}));
  EXPECT_EQ((std::vector<int32_t>{beside.x, beside.y, beside.width, beside.height}),
            (std::vector<int32_t>{10, 0, 22, 32}));
  ASSERT_TRUE(pool.Insert(root, 10, 10, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 10);
  ASSERT_TRUE(pool.Insert(root, 5, 5, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 20);
  // An empty cell takes no room and no position.
  x = y = -7;
  EXPECT_TRUE(pool.Insert(root, 0, 4, x, y));
  EXPECT_EQ(x, -7);
}

TEST(FontAtlas, PackingGrowsUntilEveryCellFitsAndGivesHalfTexelCoordinates) {
  // Three cells of 33 x 33 have an area of 3267: packing starts at 64, where only one fits,
  // and the side doubles. The largest cell goes first whatever the order given.
  std::vector<FTBitmapChar> store = {Cell(5, 5), Cell(33, 33), Cell(33, 33), Cell(33, 33)};
  std::vector<FTBitmapChar*> cells;
  uint64_t area = 0;
  for (FTBitmapChar& cell : store) {
    cells.push_back(&cell);
    area += cell.width * cell.height;
  }
  EXPECT_EQ(CFontAtlas::StartSide(area), 64);
  CRectPackPool pool;
  const int32_t side = CFontAtlas::Pack(cells, CFontAtlas::StartSide(area), pool);
  EXPECT_EQ(side, 128);
  EXPECT_EQ(cells.back(), &store[0]);
  EXPECT_EQ(cells[0], &store[1]);  // equal areas keep their order
  EXPECT_EQ(store[1].x, 0);
  EXPECT_EQ(store[1].y, 0);
  for (const FTBitmapChar& c : store) {
    EXPECT_FLOAT_EQ(c.uMin, c.x / 128.0f + 0.5f / 128.0f);
    EXPECT_FLOAT_EQ(c.vMin, c.y / 128.0f + 0.5f / 128.0f);
    EXPECT_FLOAT_EQ(c.uMax, (c.x + c.width) / 128.0f - 0.5f / 128.0f);
    EXPECT_FLOAT_EQ(c.vMax, (c.y + c.height) / 128.0f - 0.5f / 128.0f);
  }

  std::vector<FTBitmapChar> huge = {Cell(3000, 3000), Cell(3000, 3000)};
  std::vector<FTBitmapChar*> hugeCells = {&huge[0], &huge[1]};
  EXPECT_FATAL(CFontAtlas::Pack(hugeCells, 4096, pool), "Too big for texture");
}

TEST(FontAtlas, OutlinePixelsTakeTheLargestOfTheirFourNeighbours) {
  // 4 x 3 image: 200 at (1, 1), 90 at (2, 1).
  const std::vector<uint8_t> coverage = {0, 0, 0, 0, 0, 200, 90, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> outline = CFontAtlas::Outline(coverage, 4, 3);
  const std::vector<uint8_t> expected = {0, 200, 90, 0, 200, 90, 200, 90, 0, 200, 90, 0};
  EXPECT_EQ(outline, expected);
}

TEST(FontAtlas, OutlineMatchesTheNeighbourRuleAtEveryEdgeAndSize) {
  // The outline pass treats the first and last column and row apart from the inner pixels:
  // single rows and columns, and sizes beside a vector's width, against the rule pixel by pixel.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 7}, {31, 3}, {33, 17}, {64, 2}};
  for (const auto& size : sizes) {
    const int32_t width = size.first;
    const int32_t height = size.second;
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = static_cast<uint8_t>((i * 97 + 13) % 251);
    auto at = [&](int32_t x, int32_t y) -> uint8_t {
      return x < 0 || y < 0 || x >= width || y >= height ? 0 : coverage[static_cast<size_t>(y) * width + x];
    };
    const std::vector<uint8_t> outline = CFontAtlas::Outline(coverage, width, height);
    ASSERT_EQ(outline.size(), coverage.size());
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t expected = std::max({at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)});
        EXPECT_EQ(outline[static_cast<size_t>(y) * width + x], expected) << width << "x" << height << " at " << x << "," << y;
      }
    }
  }
}

TEST(FontAtlas, AFaceBecomesOneCellPerCodeWithAGlyph) {
  FontTestFolder folder("atlas-face");
  CFontAtlas atlas;
  atlas.LoadFace("CORE/BOX.TTF", 16);
  atlas.LoadFace("core/box.ttf", 16);  // the same face again: nothing new
  FTBitmapFont* font = atlas.FindFont("Core/Box.ttf", 16);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(atlas.GetCells().size(), 94u);
  EXPECT_EQ(font->GetLineHeight(), 16);

  const FTBitmapChar* a = font->GetChar('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 8);  // 6 pixels and the border
  EXPECT_EQ(a->height, 12);
  EXPECT_EQ(a->xOffset, 1);
  EXPECT_EQ(a->yOffset, 2);  // 16 - 10, then the descender of -4
  EXPECT_EQ(a->advance, 8);
  const FTBitmapChar* space = font->GetChar(' ');
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->width, 2);
  EXPECT_EQ(space->height, 2);
  EXPECT_EQ(space->advance, 8);
  EXPECT_EQ(font->GetChar('~'), nullptr);
  EXPECT_EQ(font->GetChar(1400), nullptr);

  atlas.LoadFace("CORE/BOX.TTF", 32);
  EXPECT_NE(atlas.FindFont("CORE/BOX.TTF", 32), font);
  EXPECT_EQ(atlas.GetCells().size(), 188u);
  EXPECT_EQ(atlas.FindFont("CORE/BOX.TTF", 20), nullptr);
}

TEST(FontAtlas, BuildRendersTheGlyphsAndTheirOutlineIntoTexturesOfCoverage) {
  FontTestFolder folder("atlas-build");
  CFontAtlas atlas;
  atlas.KeepImages(true);
  atlas.LoadFace("CORE/BOX.TTF", 16);
  atlas.Build();
  // 93 cells of 8 x 12 and the space's 2 x 2 need 8932 pixels: 128 x 128.
  ASSERT_EQ(atlas.GetWidth(), 128);
  ASSERT_EQ(atlas.GetHeight(), 128);
  const FTBitmapChar* a = atlas.FindFont("CORE/BOX.TTF", 16)->GetChar('A');
  const std::vector<uint8_t>& coverage = atlas.GetCoverage();
  const std::vector<uint8_t>& outline = atlas.GetOutlineCoverage();
  auto at = [&](const std::vector<uint8_t>& image, int x, int y) { return image[y * 128 + a->x + x + (a->y) * 128]; };
  // The bitmap fills the cell inside its one-pixel border.
  EXPECT_EQ(at(coverage, 1, 1), 255);
  EXPECT_EQ(at(coverage, 6, 10), 255);
  EXPECT_EQ(at(coverage, 0, 5), 0);
  EXPECT_EQ(at(coverage, 7, 5), 0);
  EXPECT_EQ(at(coverage, 3, 11), 0);
  // The outline reaches one pixel into the border, not across a corner.
  EXPECT_EQ(at(outline, 0, 5), 255);
  EXPECT_EQ(at(outline, 3, 11), 255);
  EXPECT_EQ(at(outline, 0, 0), 0);
  EXPECT_EQ(at(outline, 3, 5), 255);

  // Without a device the textures keep their images: white, alpha = coverage.
  const CMTexture* texture = atlas.GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->mPixelFormat, 0x8888u);
  const uint8_t* pixel = texture->GetImage() + ((a->y + 1) * 128 + a->x + 1) * 4;
  EXPECT_EQ((std::vector<uint8_t>(pixel, pixel + 4)), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  const uint8_t* border = texture->GetImage() + (a->y * 128 + a->x) * 4;
  EXPECT_EQ((std::vector<uint8_t>(border, border + 4)), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x00}));
  EXPECT_EQ(atlas.GetWholeAtlas().width, 128);
  EXPECT_FLOAT_EQ(atlas.GetWholeAtlas().uMax, 1.0f - 0.5f / 128.0f);
}

// On a device the atlas's textures hold the coverage and its outline: one byte a pixel where
// the device holds alpha alone, else white with the coverage as alpha; either reads the same.
class FontAtlasOnADevice : public DeviceFixture {};

TEST_F(FontAtlasOnADevice, TheTexturesHoldTheCoverageInTheNarrowestFormatThatKeepsIt) {
  FontTestFolder folder("atlas-device");
  for (const bool alphaOnly : {true, false}) {
    backend.Config().textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4};
    if (alphaOnly) backend.Config().textureFormats.push_back(D3DFMT_A8);
    Create();
    {
      CFontAtlas atlas;
      atlas.KeepImages(true);
      atlas.LoadFace("CORE/BOX.TTF", 16);
      atlas.Build();
      const std::vector<uint8_t>* images[] = {&atlas.GetCoverage(), &atlas.GetOutlineCoverage()};
      const CMTexture* textures[] = {atlas.GetTexture(), atlas.GetOutlineTexture()};
      for (int t = 0; t < 2; ++t) {
        ASSERT_NE(textures[t]->mD3DTexture, nullptr);
        EXPECT_EQ(textures[t]->GetImage(), nullptr);  // the device holds the only copy
        D3DSURFACE_DESC desc{};
        textures[t]->mD3DTexture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, alphaOnly ? D3DFMT_A8 : D3DFMT_A8R8G8B8);
        const std::vector<uint8_t>& level = dynamic_cast<GfxRecordingTexture*>(textures[t]->mD3DTexture)->Levels().Bytes(0);
        std::vector<uint8_t> expected;
        for (uint8_t value : *images[t]) {
          if (!alphaOnly) expected.insert(expected.end(), {0xFF, 0xFF, 0xFF});
          expected.push_back(value);
        }
        EXPECT_EQ(level, expected) << alphaOnly << t;
      }
    }
    device.reset();
  }
}

TEST(FontAtlas, AMissingFaceOrALongPathIsFatal) {
  FontTestFolder folder("atlas-missing");
  CFontAtlas atlas;
  EXPECT_FATAL(atlas.LoadFace("CORE/NONE.TTF", 16), "Missing font file...: CORE/NONE.TTF:");
  const std::string longPath = "CORE/" + std::string(60, 'L') + ".TTF";
  folder.Write(longPath, testsupport::BuildBoxFont());
  EXPECT_FATAL(atlas.LoadFace(longPath.c_str(), 16), "Filename too long in FontAtlas");
}

}  // namespace
