// The atlas as bytes, all little-endian:
//   side (u32, a power of two from 32 to 4096), font count (u32), then each font:
//     path length (u32) and path, height (i32), line height (i32), cells made room for (u32),
//     cell count (u32), then each cell in the order the font made them (by character code):
//     code, x, y, width, height (u16 each), x offset, y offset, advance (i16 each)
//   and the coverage image, side x side bytes, row by row.
// Texture coordinates and the outline image are worked out again from these.
#include "engine/fonts/FontAtlas.h"

#include "kernel/files/KernelEndian.h"

#include <cstring>

namespace {

constexpr size_t kCellBytes = 16;
constexpr uint32_t kMostFonts = 256;

class CAtlasReader {
 public:
  CAtlasReader(const uint8_t* bytes, size_t size) : mBytes(bytes), mSize(size) {}
  bool Has(size_t count) const { return mSize - mAt >= count; }
  const uint8_t* Take(size_t count) {
    if (!Has(count)) {
      mBad = true;
      return nullptr;
    }
    const uint8_t* at = mBytes + mAt;
    mAt += count;
    return at;
  }
  uint32_t U32() {
    const uint8_t* at = Take(4);
    return at ? KernelReadLE32(at) : 0;
  }
  bool Bad() const { return mBad; }
  bool AtEnd() const { return mAt == mSize; }

 private:
  const uint8_t* mBytes;
  size_t mSize;
  size_t mAt = 0;
  bool mBad = false;
};

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  out.resize(out.size() + 4);
  KernelWriteLE32(out.data() + out.size() - 4, value);
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.resize(out.size() + 2);
  KernelWriteLE16(out.data() + out.size() - 2, value);
}

}  // namespace

std::vector<uint8_t> CFontAtlas::Save() const {
  std::vector<uint8_t> out;
  if (mWidth <= 0 || mCoverage.size() != static_cast<size_t>(mWidth) * mHeight) return out;
  Put32(out, static_cast<uint32_t>(mWidth));
  Put32(out, static_cast<uint32_t>(mFonts.size()));
  for (const auto& font : mFonts) {
    const size_t pathLength = std::strlen(font->GetPath());
    Put32(out, static_cast<uint32_t>(pathLength));
    out.insert(out.end(), font->GetPath(), font->GetPath() + pathLength);
    Put32(out, static_cast<uint32_t>(font->GetSize()));
    Put32(out, static_cast<uint32_t>(font->GetLineHeight()));
    Put32(out, font->GetCellCount());
    uint32_t cells = 0;
    for (uint32_t code = 0; code < FONT_CHAR_SLOTS; ++code) cells += font->GetChar(code) != nullptr;
    Put32(out, cells);
    for (uint32_t code = 0; code < FONT_CHAR_SLOTS; ++code) {
      const FTBitmapChar* cell = font->GetChar(code);
      if (!cell) continue;
      for (uint16_t value : {static_cast<uint16_t>(code), cell->x, cell->y, cell->width, cell->height,
                             static_cast<uint16_t>(cell->xOffset), static_cast<uint16_t>(cell->yOffset),
                             static_cast<uint16_t>(cell->advance)}) {
        Put16(out, value);
      }
    }
  }
  out.insert(out.end(), mCoverage.begin(), mCoverage.end());
  return out;
}

bool CFontAtlas::Restore(const uint8_t* bytes, size_t size) {
  if (!mFonts.empty()) return false;
  CAtlasReader in(bytes, size);
  const uint32_t side = in.U32();
  const uint32_t fontCount = in.U32();
  if (in.Bad() || side < 32 || side > FONT_ATLAS_MAX_SIDE || (side & (side - 1)) != 0 || fontCount > kMostFonts) {
    return false;
  }
  std::vector<std::unique_ptr<FTBitmapFont>> fonts;
  std::vector<FTBitmapChar*> cells;
  for (uint32_t f = 0; f < fontCount; ++f) {
    const uint32_t pathLength = in.U32();
    if (in.Bad() || pathLength >= FONT_PATH_SIZE) return false;
    const uint8_t* pathBytes = in.Take(pathLength);
    const uint32_t height = in.U32(), lineHeight = in.U32(), room = in.U32(), count = in.U32();
    if (in.Bad() || count > room || room > FONT_CHAR_SLOTS || !in.Has(count * kCellBytes)) return false;
    const std::string path(reinterpret_cast<const char*>(pathBytes), pathLength);
    if (path.find('\0') != std::string::npos) return false;
    auto font = std::make_unique<FTBitmapFont>(this, nullptr, static_cast<int32_t>(height),
                                               static_cast<int32_t>(lineHeight), path.c_str());
    font->AllocateCells(room);
    int32_t lastCode = -1;
    for (uint32_t c = 0; c < count; ++c) {
      const uint8_t* at = in.Take(kCellBytes);
      uint16_t v[8];
      for (int i = 0; i < 8; ++i) v[i] = KernelReadLE16(at + 2 * i);
      // Codes rise, and every cell lies inside the image.
      if (v[0] >= FONT_CHAR_SLOTS || static_cast<int32_t>(v[0]) <= lastCode || v[1] + v[3] > side || v[2] + v[4] > side) {
        return false;
      }
      lastCode = v[0];
      FTBitmapChar* cell = font->AddCell(v[0]);
      cell->x = v[1];
      cell->y = v[2];
      cell->width = v[3];
      cell->height = v[4];
      cell->xOffset = static_cast<int16_t>(v[5]);
      cell->yOffset = static_cast<int16_t>(v[6]);
      cell->advance = static_cast<int16_t>(v[7]);
      if (cell->width != 0 && cell->height != 0) {
        cell->SetTextureCoordinates(static_cast<int32_t>(side), static_cast<int32_t>(side));
      }
      cells.push_back(cell);
    }
    fonts.push_back(std::move(font));
  }
  const size_t imageBytes = static_cast<size_t>(side) * side;
  const uint8_t* image = in.Take(imageBytes);
  if (in.Bad() || !in.AtEnd()) return false;

  mFonts = std::move(fonts);
  mCells = std::move(cells);
  SetImage(static_cast<int32_t>(side), image);
  return true;
}
