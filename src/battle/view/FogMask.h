#pragma once
// CFogMask: the fog of war over the playable map at four by four cells a tile, for the fog
// texture: 255 where the viewing side does not see the tile, 0 where it does, the edges
// between them softened so that the fog thins over a cell or two instead of stopping at a
// tile's side. Made again after each sight pass; only maps of at most 96 x 96 tiles get one.
// Presentation only: never saved, never read by anything a replay repeats.
#include <cstdint>
#include <functional>
#include <vector>

inline constexpr std::int32_t FOG_MASK_CELLS_PER_TILE = 4;
inline constexpr std::int32_t FOG_MASK_MAX_MAP_SIDE = 96;
inline constexpr std::uint8_t FOG_MASK_UNSEEN = 255;

class CFogMask {
 public:
  // The mask of a map of `mapWidth` x `mapHeight` tiles whose playable area lies `border`
  // tiles inside each edge. `seen` (x, y in map tiles) tells a tile the viewing side sees;
  // with `fogOn` false every cell is clear. A map wider or taller than the limit has none.
  // `seen` is asked once a playable tile; cells of the same sight as the last build stay.
  void Build(std::int32_t mapWidth, std::int32_t mapHeight, std::int32_t border, bool fogOn,
             const std::function<bool(std::int32_t x, std::int32_t y)>& seen);

  bool Empty() const { return mCells.empty(); }
  std::int32_t Width() const { return mWidth; }    // in cells
  std::int32_t Height() const { return mHeight; }
  std::uint8_t At(std::int32_t x, std::int32_t y) const { return mCells[static_cast<std::size_t>(y * mWidth + x)]; }
  const std::vector<std::uint8_t>& Cells() const { return mCells; }
  // Raised by every Build: the fog texture is filled again when it moves.
  std::uint32_t Revision() const { return mRevision; }

 private:
  // One pass: each cell with a diagonal neighbour below 255 loses 127, down to 0.
  void Soften();

  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  std::vector<std::uint8_t> mCells;
  // What the cells were made of (a byte a playable tile), the same for the build under way,
  // and the cells before a softening pass.
  std::vector<std::uint8_t> mTiles;
  std::vector<std::uint8_t> mScratch;
  std::vector<std::uint8_t> mBefore;
  std::uint32_t mRevision = 0;
};
