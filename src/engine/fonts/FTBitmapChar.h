#pragma once
// FTBitmapChar: one glyph cell of the atlas. The cell is the glyph's bitmap with a one-pixel
// empty border on every side, so that neither linear filtering nor the outline texture reads
// a neighbour's pixels.
#include <cstdint>

typedef struct FT_GlyphRec_* FT_Glyph;

struct FTBitmapChar {
  uint16_t x = 0;  // top-left of the cell in the atlas
  uint16_t y = 0;
  uint16_t width = 0;  // bitmap width + 2
  uint16_t height = 0;  // bitmap rows + 2
  int16_t xOffset = 0;  // from the pen position to the cell's top-left
  int16_t yOffset = 0;
  int16_t advance = 0;
  uint8_t reserved[2] = {};
  float uMin = 0.0f;
  float vMin = 0.0f;
  float uMax = 0.0f;
  float vMax = 0.0f;
  FT_Glyph glyph = nullptr;  // held only until the atlas is rendered

  // The cell's texture coordinates in an atlas of that size, pulled in by half a texel.
  void SetTextureCoordinates(int32_t atlasWidth, int32_t atlasHeight);
};
