#include "battle/view/FogMask.h"

namespace {

constexpr std::int32_t kSoftenPasses = 2;
constexpr std::int32_t kSoftenStep = 127;

}  // namespace

void CFogMask::Build(std::int32_t mapWidth, std::int32_t mapHeight, std::int32_t border, bool fogOn,
                     const std::function<bool(std::int32_t x, std::int32_t y)>& seen) {
  ++mRevision;
  mCells.clear();
  mWidth = mHeight = 0;
  const std::int32_t tilesX = mapWidth - 2 * border, tilesY = mapHeight - 2 * border;
  if (mapWidth > FOG_MASK_MAX_MAP_SIDE || mapHeight > FOG_MASK_MAX_MAP_SIDE || tilesX <= 0 || tilesY <= 0) return;
  mWidth = tilesX * FOG_MASK_CELLS_PER_TILE;
  mHeight = tilesY * FOG_MASK_CELLS_PER_TILE;
  mCells.assign(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight), 0);
  if (!fogOn) return;
  for (std::int32_t y = 0; y < mHeight; ++y) {
    for (std::int32_t x = 0; x < mWidth; ++x) {
      const bool clear = seen(border + x / FOG_MASK_CELLS_PER_TILE, border + y / FOG_MASK_CELLS_PER_TILE);
      mCells[static_cast<std::size_t>(y * mWidth + x)] = clear ? 0 : FOG_MASK_UNSEEN;
    }
  }
  for (std::int32_t pass = 0; pass < kSoftenPasses; ++pass) Soften();
}

void CFogMask::Soften() {
  // Each pass reads the cells as the pass before left them, so the fog thins evenly on
  // every side of a seen area whatever the order the cells are walked in.
  const std::vector<std::uint8_t> before = mCells;
  auto below = [&](std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && x < mWidth && y < mHeight &&
           before[static_cast<std::size_t>(y * mWidth + x)] < FOG_MASK_UNSEEN;
  };
  for (std::int32_t y = 0; y < mHeight; ++y) {
    for (std::int32_t x = 0; x < mWidth; ++x) {
      if (!below(x - 1, y - 1) && !below(x + 1, y - 1) && !below(x - 1, y + 1) && !below(x + 1, y + 1)) continue;
      std::uint8_t& cell = mCells[static_cast<std::size_t>(y * mWidth + x)];
      cell = static_cast<std::uint8_t>(cell > kSoftenStep ? cell - kSoftenStep : 0);
    }
  }
}
