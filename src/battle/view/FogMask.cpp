#include "battle/view/FogMask.h"

namespace {

constexpr std::int32_t kSoftenPasses = 2;
constexpr std::int32_t kSoftenStep = 127;

}  // namespace

void CFogMask::Build(std::int32_t mapWidth, std::int32_t mapHeight, std::int32_t border, bool fogOn,
                     const std::function<bool(std::int32_t x, std::int32_t y)>& seen) {
  ++mRevision;
  const std::int32_t tilesX = mapWidth - 2 * border, tilesY = mapHeight - 2 * border;
  if (mapWidth > FOG_MASK_MAX_MAP_SIDE || mapHeight > FOG_MASK_MAX_MAP_SIDE || tilesX <= 0 || tilesY <= 0) {
    mCells.clear();
    mTiles.clear();
    mWidth = mHeight = 0;
    return;
  }
  // A byte a playable tile: 1 seen, 0 not, 2 with the fog off. Most sight passes see what the
  // one before saw, and then the cells made of it are the same too.
  mScratch.resize(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY));
  for (std::int32_t y = 0; y < tilesY; ++y) {
    for (std::int32_t x = 0; x < tilesX; ++x) {
      const std::uint8_t tile = fogOn ? (seen(border + x, border + y) ? 1 : 0) : 2;
      mScratch[static_cast<std::size_t>(y * tilesX + x)] = tile;
    }
  }
  const std::int32_t width = tilesX * FOG_MASK_CELLS_PER_TILE, height = tilesY * FOG_MASK_CELLS_PER_TILE;
  if (width == mWidth && height == mHeight && mScratch == mTiles) return;
  mTiles.swap(mScratch);
  mWidth = width;
  mHeight = height;
  mCells.assign(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight), 0);
  if (!fogOn) return;
  for (std::int32_t y = 0; y < mHeight; ++y) {
    const std::uint8_t* tiles = mTiles.data() + static_cast<std::size_t>(y / FOG_MASK_CELLS_PER_TILE * tilesX);
    std::uint8_t* row = mCells.data() + static_cast<std::size_t>(y * mWidth);
    for (std::int32_t x = 0; x < mWidth; ++x) row[x] = tiles[x / FOG_MASK_CELLS_PER_TILE] ? 0 : FOG_MASK_UNSEEN;
  }
  for (std::int32_t pass = 0; pass < kSoftenPasses; ++pass) Soften();
}

void CFogMask::Soften() {
  // Each pass reads the cells as the pass before left them, so the fog thins evenly on
  // every side of a seen area whatever the order the cells are walked in.
  mBefore = mCells;
  const auto below = [this](const std::uint8_t* row, std::int32_t x) {
    return row && x >= 0 && x < mWidth && row[x] < FOG_MASK_UNSEEN;
  };
  for (std::int32_t y = 0; y < mHeight; ++y) {
    const std::uint8_t* up = y > 0 ? mBefore.data() + static_cast<std::size_t>((y - 1) * mWidth) : nullptr;
    const std::uint8_t* down = y + 1 < mHeight ? mBefore.data() + static_cast<std::size_t>((y + 1) * mWidth) : nullptr;
    std::uint8_t* row = mCells.data() + static_cast<std::size_t>(y * mWidth);
    for (std::int32_t x = 0; x < mWidth; ++x) {
      if (!below(up, x - 1) && !below(up, x + 1) && !below(down, x - 1) && !below(down, x + 1)) continue;
      row[x] = static_cast<std::uint8_t>(row[x] > kSoftenStep ? row[x] - kSoftenStep : 0);
    }
  }
}
