// Line of sight: which tiles each side sees. A line runs from the centre of one tile to the
// centre of another through every tile it touches (both tiles beside a corner it passes
// exactly through); it is stopped by the edges it crosses, by the edges of a tile holding a
// blocking object, by two walls that touch it from both sides, and by ground that rises
// above the horizon of grid A. All of it is integer work on the map's own arrays.

#include "world/map/BattleMap.h"
#include "world/BattleContext.h"

#include "kernel/KernelGeometry.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/units/SquadTemplate.h"
#include "world/content/TerrainTypes.h"
#include "world/units/Unit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int32_t kNoHeight = -999999;
constexpr std::uint8_t kTileWall = 2;
constexpr std::int32_t kNoCover = 100;
// Sides whose sight bytes a tile holds.
constexpr std::uint32_t kSightPlanes = 4;

// Window word: the tile holds a blocking object; an edge of it blocks sight; the height above.
constexpr std::int32_t kWindowBlocking = 1;
constexpr std::int32_t kWindowEdges = 2;

// Cover value of an edge byte: its level times 5.
std::int32_t EdgeCoverValue(std::uint8_t edge) { return (edge >> 3) * 5; }

// GetSightHeight at (256x + 128, 256y + 128) for a tile on the map, without its wrapping.
std::int32_t CentreHeight(const std::int16_t* grid, std::int32_t width, std::int32_t x, std::int32_t y) {
  std::size_t row = static_cast<std::size_t>(width) + 1;
  const std::int16_t* c = grid + static_cast<std::size_t>(y) * row + x;
  std::int32_t h00 = c[0], h10 = c[1], h01 = c[row], h11 = c[row + 1];
  std::int32_t top = h00 + (((h10 - h00) * 128) >> 8);
  std::int32_t bottom = h01 + (((h11 - h01) * 128) >> 8);
  return top + (((bottom - top) * 128) >> 8);
}

// What a trace reads of the map: its size and edges, and of each tile (by the Tiles kinds
// below) whether it holds a blocking object and its height. Kept apart from the map so that
// the trace works on values the compiler may hold in registers.
struct SightEdges {
  const std::uint8_t* horizontal;
  const std::uint8_t* vertical;
  std::int32_t width, height;

  bool OnMap(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint8_t Horizontal(std::int32_t x, std::int32_t y) const { return horizontal[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t Vertical(std::int32_t x, std::int32_t y) const { return vertical[static_cast<std::size_t>(x) * height + y]; }
};

// Tiles straight from the map.
struct MapTiles {
  const MapTile* tiles;
  const std::int16_t* grid;
  std::int32_t width;

  bool Blocking(std::int32_t x, std::int32_t y) const { return tiles[static_cast<std::size_t>(y) * width + x].blocking; }
  std::int32_t Height(std::int32_t x, std::int32_t y) const { return CentreHeight(grid, width, x, y); }
  // False only when no edge of the tile can take part in a trace of this edge mask.
  bool MayHaveEdges(std::int32_t, std::int32_t, std::uint8_t) const { return true; }
};

// The same from a sweep's window, where a tile is one word (its height above its flags),
// and a mode-1 trace skips tiles without sight-blocking edges at once.
struct WindowTiles {
  const std::int32_t* words;
  std::int32_t x0, y0, span;

  std::int32_t Word(std::int32_t x, std::int32_t y) const {
    return words[static_cast<std::size_t>(y - y0) * span + static_cast<std::size_t>(x - x0)];
  }
  bool Blocking(std::int32_t x, std::int32_t y) const { return Word(x, y) & kWindowBlocking; }
  std::int32_t Height(std::int32_t x, std::int32_t y) const { return Word(x, y) >> 8; }
  bool MayHaveEdges(std::int32_t x, std::int32_t y, std::uint8_t mask) const {
    return mask != 1 || (Word(x, y) & kWindowEdges) != 0;
  }
};

// The walk of a trace from tile to tile, one step in x or in y at a time. When the line
// passes exactly through a corner, the tile beside it (x + stepX, y) is visited between the
// tiles before and after the corner.
struct TraceWalk {
  TraceWalk(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty)
      : x(sx), y(sy), dx(std::abs(tx - sx)), dy(std::abs(ty - sy)), count(dx + dy + 1),
        stepX(tx > sx ? 1 : -1), stepY(ty > sy ? 1 : -1), error(dx - dy) {}
  bool Done() const { return count <= 0; }
  bool AtCorner() const { return error == 0; }
  void Step() {
    if (error >= 1) {
      x += stepX;
      error -= 2 * dy;
    } else {
      y += stepY;
      error += 2 * dx;
    }
    --count;
  }

  std::int32_t x, y;
  std::int32_t dx, dy, count, stepX, stepY, error;
};

// The test of one tile of a trace: true when the line is blocked in it.
template <class Tiles>
[[gnu::always_inline]] inline bool TestSightThroughTile(TSightTrace& t, const SightEdges& map, const Tiles& tiles,
                                                        std::int32_t x, std::int32_t y) {
  if ((x == t.sx && y == t.sy) || !map.OnMap(x, y)) return false;
  bool isTarget = x == t.tx && y == t.ty;
  bool allEdges = !isTarget && !t.nearTarget && tiles.Blocking(x, y);

  std::int32_t hS = t.sourceHeight;
  std::int32_t hC = tiles.Height(x, y);
  if (t.lowest == kNoHeight) {
    t.lowest = t.highest = hS;
    t.horizon = kNoHeight;
  }
  std::int32_t low = hC, high = hC;
  if (t.cornerMode == 2) {
    t.sideHeight = hC;   // compared with the tile after the corner
  } else if (t.cornerMode == 1) {
    low = std::min(hC, t.sideHeight);
    high = std::max(hC, t.sideHeight);
    t.cornerMode = 0;
  }
  if (t.cornerMode == 0) {
    if (hS < low - 128 || (hS <= low && t.lowest < hS && t.lowest < low)) t.horizon = std::max(t.horizon, low);
    if (high + 64 < t.horizon && hS < t.highest)
      t.horizon = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.horizon) & ~255u) + 65;
    if (high + 64 < t.lowest) t.lowest = high;
    if (t.highest < low - 128) t.highest = low;
    if (isTarget && high + 64 < t.horizon) allEdges = true;   // the target lies below the horizon
  }
  if (!allEdges && !tiles.MayHaveEdges(x, y, t.edgeMask)) return false;

  // Top, right, bottom, left, each from its start corner to its end corner.
  const std::uint8_t edges[4] = {map.Horizontal(x, y), map.Vertical(x + 1, y), map.Horizontal(x, y + 1),
                                 map.Vertical(x, y)};
  if (!allEdges && !((edges[0] | edges[1] | edges[2] | edges[3]) & t.edgeMask)) return false;
  const std::int32_t x0 = x * 128, y0 = y * 128, x1 = x0 + 128, y1 = y0 + 128;
  const std::int32_t corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  bool blocked = false;
  for (int e = 0; e < 4; ++e) {
    std::uint8_t value = edges[e];
    if (!(value & t.edgeMask) && !allEdges) continue;
    const std::int32_t* start = corners[e];
    const std::int32_t* end = corners[e + 1];
    std::int32_t u = 0, along = 0;
    if (!SegmentsIntersect(t.ax, t.ay, t.bx, t.by, start[0], start[1], end[0], end[1], &u, &along)) continue;
    if (u < 0 || u > 128 || along < 0 || along > 128) continue;
    if (along < 1 || along > 127) {
      // The line grazes a corner: note on which side of it the rest of the wall lies; walls
      // touching it from both sides squeeze it shut.
      const std::int32_t* p = along < 1 ? end : start;
      std::uint32_t cross = static_cast<std::uint32_t>(p[0] - t.ax) * static_cast<std::uint32_t>(t.ay - t.by) +
                            static_cast<std::uint32_t>(p[1] - t.ay) * static_cast<std::uint32_t>(t.bx - t.ax);
      std::int32_t side = static_cast<std::int32_t>(cross) >> 7;
      if (t.sideSign == 0) {
        t.sideSign = side;
      } else if ((t.sideSign < 0 && side > 0) || (t.sideSign > 0 && side < 0)) {
        blocked = true;
        t.lastBlockingEdge = value;
      }
    } else {
      blocked = true;
      t.lastBlockingEdge = value;
    }
  }
  return blocked;
}

// A whole trace; the caller's state is worked on in a copy and written back at the end.
template <class Tiles>
bool Trace(TSightTrace& state, const SightEdges& map, const Tiles& tiles, std::int32_t sourceHeight, std::int32_t sx,
           std::int32_t sy, std::int32_t tx, std::int32_t ty, std::uint8_t mode) {
  TSightTrace t = state;
  t.sx = sx;
  t.sy = sy;
  t.tx = tx;
  t.ty = ty;
  t.ax = sx * 128 + 64;
  t.ay = sy * 128 + 64;
  t.bx = tx * 128 + 64;
  t.by = ty * 128 + 64;
  t.edgeMask = mode == 1 ? 1 : 3;
  t.nearTarget = std::abs(tx - sx) <= 1 && std::abs(ty - sy) <= 1;
  t.sourceHeight = sourceHeight;
  t.lowest = kNoHeight;
  t.cornerMode = 0;
  t.sideSign = 0;

  bool blocked = false;
  for (TraceWalk walk(sx, sy, tx, ty); !blocked && !walk.Done(); walk.Step()) {
    blocked |= TestSightThroughTile(t, map, tiles, walk.x, walk.y);
    // A squeeze is looked for between corners grazed within one tile, or between a
    // corner's side tile and the tile after it.
    t.sideSign = 0;
    if (walk.AtCorner()) {
      t.cornerMode = 2;
      t.sideHeight = kNoHeight;
      blocked |= TestSightThroughTile(t, map, tiles, walk.x + walk.stepX, walk.y);
      t.cornerMode = 1;
    }
  }
  state = t;
  return blocked;
}

// The direction of (dx, dy) as a number that grows with the angle: 0 along +x, a quarter
// turn every kQuarter, below 4 * kQuarter; integer work only.
constexpr std::int32_t kQuarter = 1024;
constexpr std::int32_t kDirectionBuckets = 256;
constexpr std::int32_t kBucketShift = 4;   // 4 * kQuarter / kDirectionBuckets = 16
std::int32_t Direction(std::int32_t dx, std::int32_t dy) {
  if (dy >= 0) {
    if (dx >= 0) return dx + dy == 0 ? 0 : static_cast<std::int32_t>(std::int64_t{kQuarter} * dy / (dx + dy));
    return kQuarter + static_cast<std::int32_t>(std::int64_t{kQuarter} * -dx / (dy - dx));
  }
  if (dx < 0) return 2 * kQuarter + static_cast<std::int32_t>(std::int64_t{kQuarter} * -dy / (-dx - dy));
  return 3 * kQuarter + static_cast<std::int32_t>(std::int64_t{kQuarter} * dx / (dx - dy));
}

}  // namespace

bool CBattleMap::TraceSight(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty, std::uint8_t mode) {
  if (mTiles.empty()) return false;
  const SightEdges map{mHorizontalEdges.data(), mVerticalEdges.data(), mWidth, mHeight};
  const MapTiles tiles{mTiles.data(), mHeights.data(), mWidth};
  std::int32_t sourceHeight = IsOnMap(sx, sy) ? tiles.Height(sx, sy) : GetSightHeight(sx * 256 + 128, sy * 256 + 128);
  return Trace(mSight, map, tiles, sourceHeight, sx, sy, tx, ty, mode);
}

void CBattleMap::TraceLineTiles(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  CCombat* combat = CombatOrNull();
  if (!combat) return;
  CKArray<TRouteStep>& route = combat->mRouteList;
  route.mArrayCount = 0;
  combat->SetCheckRoute(route);
  for (TraceWalk walk(x1, y1, x2, y2); !walk.Done(); walk.Step()) {
    route.add(TRouteStep{walk.x, walk.y, 0, 0});
    if (walk.AtCorner()) route.add(TRouteStep{walk.x + walk.stepX, walk.y, 0, 0});
  }
}

namespace {

// While it lives, the four edges of a tile block no sight, so that a unit sees out of its own
// walled tile; then they are as they were.
class OpenedTileEdges {
 public:
  OpenedTileEdges(CBattleMap& map, bool open, std::int32_t x, std::int32_t y) : mOpen(open && map.IsOnMap(x, y)) {
    if (!mOpen) return;
    mEdges[0] = &map.HorizontalEdge(x, y);
    mEdges[1] = &map.VerticalEdge(x + 1, y);
    mEdges[2] = &map.HorizontalEdge(x, y + 1);
    mEdges[3] = &map.VerticalEdge(x, y);
    for (int e = 0; e < 4; ++e) {
      mSaved[e] = *mEdges[e];
      *mEdges[e] &= static_cast<std::uint8_t>(~1u);
    }
  }
  ~OpenedTileEdges() {
    if (mOpen)
      for (int e = 0; e < 4; ++e) *mEdges[e] = mSaved[e];
  }
  OpenedTileEdges(const OpenedTileEdges&) = delete;
  OpenedTileEdges& operator=(const OpenedTileEdges&) = delete;

 private:
  bool mOpen;
  std::uint8_t* mEdges[4] = {};
  std::uint8_t mSaved[4] = {};
};

}  // namespace

bool CBattleMap::HasLineOfSight(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty,
                                std::uint32_t openFlags, std::uint8_t mode) {
  OpenedTileEdges opened(*this, openFlags & 1, sx, sy);
  return !TraceSight(sx, sy, tx, ty, mode);
}

void CBattleMap::FillSightWindow(std::int32_t* words, std::int32_t wx0, std::int32_t wy0, std::int32_t wx1,
                                 std::int32_t wy1) const {
  const std::int32_t span = wx1 - wx0 + 1;
  // Heights and blocking objects row by row, then the edges that block sight, each array in
  // the order it is stored.
  for (std::int32_t wy = wy0; wy <= wy1; ++wy) {
    std::int32_t* row = words + static_cast<std::size_t>(wy - wy0) * span;
    const MapTile* tile = mTiles.data() + static_cast<std::size_t>(wy) * mWidth;
    for (std::int32_t wx = wx0; wx <= wx1; ++wx) {
      // Heights are 16-bit, so the word holds them whole.
      row[wx - wx0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(CentreHeight(mHeights.data(), mWidth, wx, wy)) << 8) |
                      (tile[wx].blocking ? kWindowBlocking : 0);
    }
  }
  for (std::int32_t ey = wy0; ey <= wy1 + 1; ++ey) {
    const std::uint8_t* edge = mHorizontalEdges.data() + static_cast<std::size_t>(ey) * mWidth;
    for (std::int32_t wx = wx0; wx <= wx1; ++wx) {
      if (!(edge[wx] & 1)) continue;
      if (ey <= wy1) words[static_cast<std::size_t>(ey - wy0) * span + (wx - wx0)] |= kWindowEdges;        // its top
      if (ey > wy0) words[static_cast<std::size_t>(ey - 1 - wy0) * span + (wx - wx0)] |= kWindowEdges;   // the bottom above
    }
  }
  for (std::int32_t ex = wx0; ex <= wx1 + 1; ++ex) {
    const std::uint8_t* edge = mVerticalEdges.data() + static_cast<std::size_t>(ex) * mHeight;
    for (std::int32_t wy = wy0; wy <= wy1; ++wy) {
      if (!(edge[wy] & 1)) continue;
      if (ex <= wx1) words[static_cast<std::size_t>(wy - wy0) * span + (ex - wx0)] |= kWindowEdges;        // its left
      if (ex > wx0) words[static_cast<std::size_t>(wy - wy0) * span + (ex - 1 - wx0)] |= kWindowEdges;   // the right beside
    }
  }
}

void CBattleMap::BeginSightPass() {
  mSightPassOpen = false;
  if (mTiles.empty()) return;
  mPassWindow.resize(mTiles.size());
  mPassSeen.resize(kSightPlanes * mTiles.size());
  // Rows are read the first time a sweep reaches them.
  mPassRowsRead.assign(static_cast<std::size_t>(kSightPlanes + 1) * mHeight, 0);
  mSightPassOpen = true;
}

void CBattleMap::ReadPassRows(std::uint32_t side, std::int32_t y0, std::int32_t y1) {
  y0 = std::max(0, y0);
  y1 = std::min(mHeight - 1, y1);
  const std::size_t plane = mTiles.size();
  std::uint8_t* windowRead = mPassRowsRead.data() + static_cast<std::size_t>(kSightPlanes) * mHeight;
  std::uint8_t* seenRead = mPassRowsRead.data() + static_cast<std::size_t>(side) * mHeight;
  for (std::int32_t y = y0; y <= y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * mWidth;
    if (!windowRead[y]) {
      FillSightWindow(mPassWindow.data() + row, 0, y, mWidth - 1, y);
      windowRead[y] = 1;
    }
    if (!seenRead[y]) {
      std::uint8_t* seen = mPassSeen.data() + side * plane + row;
      const MapTile* tile = mTiles.data() + row;
      for (std::int32_t x = 0; x < mWidth; ++x)
        seen[x] = (tile[x].unit && tile[x].unit->mForceVisible) ? 1 : static_cast<std::uint8_t>(tile[x].sight >> (8 * side));
      seenRead[y] = 1;
    }
  }
}

void CBattleMap::EndSightPass() { mSightPassOpen = false; }

void CBattleMap::UpdateSightFrom(std::uint32_t side, std::int32_t x, std::int32_t y, std::int32_t range,
                                 std::int32_t coverRange, std::uint32_t viewFlags) {
  if (side >= kSightPlanes) return;
  const std::int32_t r = range / 10;
  // What the pass has not read yet of the rows the sweep may reach, read before the viewer's
  // own edges are opened for it.
  if (mSightPassOpen && r >= 0) ReadPassRows(side, y - r - 1, y + r + 1);
  OpenedTileEdges opened(*this, viewFlags & 1, x, y);
  const std::uint32_t shift = side * 8;
  const bool sourceWalled = IsOnMap(x, y) && (GetTile(x, y).objectFlags & kTileWall);
  const std::int64_t rangeSquared = static_cast<std::int64_t>(range) * range;
  const std::int64_t coverSquared = static_cast<std::int64_t>(coverRange) * coverRange;

  // First the targets that need a line: not seen yet, and not already seen as terrain only
  // when a line could give no more. Their box, with the viewer, bounds the window.
  mSightTargets.clear();
  std::int32_t bx0 = x, by0 = y, bx1 = x, by1 = y;
  const std::size_t plane = mTiles.size();
  std::uint8_t* seen = mSightPassOpen ? mPassSeen.data() + side * plane : nullptr;
  auto consider = [&](std::int32_t tx, std::int32_t ty, std::int64_t d2, MapTile& tile, std::uint32_t current) {
    bool beyondCover = d2 > coverSquared;
    bool walled = (tile.objectFlags & kTileWall) != 0;
    bool hidden = false;   // seen as terrain only, whatever else is found
    if (beyondCover) {
      bool coverTerrain = tile.terrain < MAX_TERRAIN_ROWS && (gTerrain.rows[tile.terrain].coverFlags & 1);
      hidden = coverTerrain || (walled && !sourceWalled);
    }
    if (hidden && current == 2) return;
    mSightTargets.push_back(TSightTarget{static_cast<std::int16_t>(tx), static_cast<std::int16_t>(ty),
                                         static_cast<std::uint8_t>(hidden), static_cast<std::uint8_t>(walled),
                                         static_cast<std::uint8_t>(beyondCover)});
    bx0 = std::min(bx0, tx);
    by0 = std::min(by0, ty);
    bx1 = std::max(bx1, tx);
    by1 = std::max(by1, ty);
  };
  // The circle row by row: row dy holds the dx within -r..r for which 100 (dx² + dy²) <= R².
  std::int32_t w = -1;
  for (std::int32_t dy = -r; dy <= r; ++dy) {
    const std::int64_t rowD2 = static_cast<std::int64_t>(dy) * dy * 100;
    const std::int64_t room = rangeSquared - rowD2;
    // The half width grows to the middle row and shrinks after it.
    if (dy <= 0) {
      while (w < r && room >= 0 && static_cast<std::int64_t>(w + 1) * (w + 1) * 100 <= room) ++w;
    } else {
      while (w >= 0 && static_cast<std::int64_t>(w) * w * 100 > room) --w;
    }
    const std::int32_t ty = y + dy;
    if (w < 0 || ty < 0 || ty >= mHeight) continue;
    const std::int32_t tx0 = std::max(0, x - w), tx1 = std::min(mWidth - 1, x + w);
    if (tx0 > tx1) continue;
    const std::size_t row = static_cast<std::size_t>(ty) * mWidth;
    // Tiles outside the playable area are seen by no one.
    const bool playableRow = ty >= MAP_BORDER && ty < mHeight - MAP_BORDER;
    const std::int32_t px0 = playableRow ? std::max(tx0, MAP_BORDER) : tx1 + 1;
    const std::int32_t px1 = playableRow ? std::min(tx1, mWidth - MAP_BORDER - 1) : tx1;
    for (std::int32_t tx = tx0; tx <= tx1; ++tx) {
      if (tx == px0 && px0 <= px1) {
        tx = px1;
        continue;
      }
      MapTile& tile = mTiles[row + tx];
      if (!((tile.sight >> shift) & 0xFF)) continue;
      tile.sight &= ~(0xFFu << shift);
      if (seen) seen[row + tx] = (tile.unit && tile.unit->mForceVisible) ? 1 : 0;
    }
    if (px0 > px1) continue;
    if (seen) {
      // Through a pass, runs of tiles already seen are passed over eight at a time.
      constexpr std::uint64_t kAllSeen = 0x0101010101010101ull;
      for (std::int32_t tx = px0; tx <= px1;) {
        if (tx + 8 <= px1 + 1) {
          std::uint64_t eight;
          std::memcpy(&eight, seen + row + tx, sizeof eight);
          if (eight == kAllSeen) {
            tx += 8;
            continue;
          }
        }
        const std::uint32_t current = seen[row + tx];
        if (current != 1)
          consider(tx, ty, static_cast<std::int64_t>(tx - x) * (tx - x) * 100 + rowD2, mTiles[row + tx], current);
        ++tx;
      }
    } else {
      for (std::int32_t tx = px0; tx <= px1; ++tx) {
        MapTile& tile = mTiles[row + tx];
        const std::uint32_t current = (tile.unit && tile.unit->mForceVisible) ? 1 : (tile.sight >> shift) & 0xFF;
        if (current != 1) consider(tx, ty, static_cast<std::int64_t>(tx - x) * (tx - x) * 100 + rowD2, tile, current);
      }
    }
  }
  if (mSightTargets.empty()) return;

  // The window: every tile those lines may test (a corner step past a target reaches one
  // tile further), clamped to the map. A pass reads the whole map once for all its sweeps.
  const std::int32_t wx0 = std::max(0, bx0 - 1), wy0 = std::max(0, by0 - 1);
  const std::int32_t wx1 = std::min(mWidth - 1, bx1 + 1), wy1 = std::min(mHeight - 1, by1 + 1);
  WindowTiles window{nullptr, 0, 0, mWidth};
  if (mSightPassOpen) {
    window.words = mPassWindow.data();
  } else {
    const std::int32_t span = wx1 - wx0 + 1;
    const std::size_t windowSize = static_cast<std::size_t>(span) * static_cast<std::size_t>(wy1 - wy0 + 1);
    if (mSightWindow.size() < windowSize) mSightWindow.resize(windowSize);
    FillSightWindow(mSightWindow.data(), wx0, wy0, wx1, wy1);
    window = WindowTiles{mSightWindow.data(), wx0, wy0, span};
  }
  const SightEdges edgeView{mHorizontalEdges.data(), mVerticalEdges.data(), mWidth, mHeight};
  const std::int32_t sourceHeight = IsOnMap(x, y) ? window.Height(x, y) : GetSightHeight(x * 256 + 128, y * 256 + 128);

  IndexNearEdges(x, y);
  const std::int32_t ax = x * 128 + 64, ay = y * 128 + 64;
  for (const TSightTarget& target : mSightTargets) {
    if (CrossesNearEdge(ax, ay, target.x * 128 + 64, target.y * 128 + 64)) continue;   // keeps its byte
    if (Trace(mSight, edgeView, window, sourceHeight, x, y, target.x, target.y, 1)) continue;   // keeps its byte
    std::uint32_t value = 1;
    if (target.beyondCover) {
      if (target.hidden) {
        value = 2;
      } else if (target.walled) {
        // Both behind walls: hidden when a line that counts every edge is stopped by one.
        mSight.lastBlockingEdge = 0;
        if (TraceSight(x, y, target.x, target.y, 0) && (mSight.lastBlockingEdge & 3)) value = 2;
      }
    }
    const std::size_t at = static_cast<std::size_t>(target.y) * mWidth + target.x;
    mTiles[at].sight = (mTiles[at].sight & ~(0xFFu << shift)) | (value << shift);
    if (seen) seen[at] = static_cast<std::uint8_t>(value);
  }
}

// The sight-blocking edges within a few tiles of a viewer block most of the lines that are
// blocked at all. Each is kept as the tile beside it that a trace tests it from, in the
// directions from the viewer it spans; a line whose direction falls there is tested against
// those edges alone, by the same test the trace makes in that tile. A hit settles the line as
// blocked: a line crossing the inside of an edge passes through the tiles on both sides, and
// the one kept is never the viewer's own. A miss settles nothing, and the line is traced.
void CBattleMap::IndexNearEdges(std::int32_t x, std::int32_t y) {
  mNearEdges.clear();
  mNearEdgeStart.assign(kDirectionBuckets + 1, 0);
  if (!IsOnMap(x, y)) return;
  constexpr std::int32_t kNear = 16;
  const std::int32_t ax = x * 128 + 64, ay = y * 128 + 64;
  const std::int32_t x0 = std::max(0, x - kNear), x1 = std::min(mWidth, x + kNear + 1);
  const std::int32_t y0 = std::max(0, y - kNear), y1 = std::min(mHeight, y + kNear + 1);
  // Both ends of the segment as the tile (tx, ty) tests it.
  auto keep = [&](std::int32_t tx, std::int32_t ty, std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey) {
    if (!IsOnMap(tx, ty) || (tx == x && ty == y)) return false;
    std::int32_t d0 = Direction(sx - ax, sy - ay), d1 = Direction(ex - ax, ey - ay);
    std::int32_t low = std::min(d0, d1), high = std::max(d0, d1);
    bool wraps = high - low > 2 * kQuarter;   // the short way round passes 0
    mNearEdges.push_back(TNearEdge{sx, sy, ex, ey, low, high, wraps});
    return true;
  };
  for (std::int32_t ey = y0; ey <= y1; ++ey)
    for (std::int32_t ex = x0; ex < x1; ++ex) {
      if (!(HorizontalEdge(ex, ey) & 1)) continue;
      const std::int32_t px = ex * 128, py = ey * 128;
      // The top of tile (ex, ey), else the bottom of the tile above.
      if (!keep(ex, ey, px, py, px + 128, py)) keep(ex, ey - 1, px + 128, py, px, py);
    }
  for (std::int32_t ex = x0; ex <= x1; ++ex)
    for (std::int32_t ey = y0; ey < y1; ++ey) {
      if (!(VerticalEdge(ex, ey) & 1)) continue;
      const std::int32_t px = ex * 128, py = ey * 128;
      // The left of tile (ex, ey), else the right of the tile before.
      if (!keep(ex, ey, px, py + 128, px, py)) keep(ex - 1, ey, px, py, px, py + 128);
    }
  // The edges by direction bucket, a margin of one bucket each way.
  auto forBuckets = [&](const TNearEdge& e, auto&& visit) {
    auto span = [&](std::int32_t from, std::int32_t to) {
      for (std::int32_t b = std::max(0, (from >> kBucketShift) - 1); b <= std::min(kDirectionBuckets - 1, (to >> kBucketShift) + 1); ++b)
        visit(b);
    };
    if (!e.wraps) {
      span(e.low, e.high);
    } else {
      span(e.high, 4 * kQuarter - 1);
      span(0, e.low);
      visit(0);
      visit(kDirectionBuckets - 1);
    }
  };
  for (const TNearEdge& e : mNearEdges) forBuckets(e, [&](std::int32_t b) { ++mNearEdgeStart[b + 1]; });
  for (std::int32_t b = 0; b < kDirectionBuckets; ++b) mNearEdgeStart[b + 1] += mNearEdgeStart[b];
  mNearEdgeOrder.assign(mNearEdgeStart[kDirectionBuckets], 0);
  std::vector<std::uint32_t>& fill = mNearEdgeFill;
  fill.assign(mNearEdgeStart.begin(), mNearEdgeStart.end() - 1);
  for (std::uint32_t i = 0; i < mNearEdges.size(); ++i)
    forBuckets(mNearEdges[i], [&](std::int32_t b) { mNearEdgeOrder[fill[b]++] = i; });
}

bool CBattleMap::CrossesNearEdge(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) const {
  if (mNearEdges.empty()) return false;
  const std::int32_t bucket = Direction(bx - ax, by - ay) >> kBucketShift;
  for (std::uint32_t k = mNearEdgeStart[bucket]; k < mNearEdgeStart[bucket + 1]; ++k) {
    const TNearEdge& e = mNearEdges[mNearEdgeOrder[k]];
    std::int32_t u = 0, along = 0;
    if (!SegmentsIntersect(ax, ay, bx, by, e.sx, e.sy, e.ex, e.ey, &u, &along)) continue;
    if (u >= 0 && u <= 128 && along >= 1 && along <= 127) return true;
  }
  return false;
}

bool CBattleMap::UpdateObjectsSeen(std::uint32_t side, std::uint32_t viewingSide) {
  if (side > 7) return false;
  bool changed = false;
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    MapObject& object = mObjects[i];
    if ((object.seenMask >> side) & 1) continue;
    std::int32_t x = static_cast<std::int32_t>(object.tileKey & 0xFFFF);
    std::int32_t y = static_cast<std::int32_t>(object.tileKey >> 16);
    if (!IsOnMap(x, y)) continue;
    const MapTile& tile = GetTile(x, y);
    bool seen = (side < 4 && ((tile.sight >> (side * 8)) & 0xFF) != 0) || (tile.unit && tile.unit->mForceVisible);
    if (!seen) continue;
    object.seenMask = static_cast<std::uint8_t>(object.seenMask | (1u << side));
    RefreshObjectTerrain(x, y, viewingSide);
    changed = true;
  }
  return changed;
}

std::int32_t CBattleMap::GetCoverBetween(const CUnit& a, const CUnit& b) {
  mSight.lastBlockingEdge = 0;
  std::uint32_t viewFlags = static_cast<std::uint32_t>(a.GetSquadDef(esaViewFlags));
  bool clear;
  if (IsOnMap(b.mTileX, b.mTileY) && (GetTile(b.mTileX, b.mTileY).objectFlags & kTileWall))
    clear = HasLineOfSight(b.mTileX, b.mTileY, a.mTileX, a.mTileY, viewFlags, 0);
  else
    clear = HasLineOfSight(a.mTileX, a.mTileY, b.mTileX, b.mTileY, viewFlags, 1);
  if (clear || mSight.lastBlockingEdge == 0) return kNoCover;
  return EdgeCoverValue(mSight.lastBlockingEdge);
}

std::int32_t CBattleMap::EdgeCoverOf(std::int32_t x, std::int32_t y) {
  if (!IsOnMap(x, y)) return kNoCover;
  bool walled = (GetTile(x, y).objectFlags & kTileWall) != 0;
  const std::uint8_t edges[4] = {HorizontalEdge(x, y), VerticalEdge(x + 1, y), HorizontalEdge(x, y + 1),
                                 VerticalEdge(x, y)};
  std::int32_t value = kNoCover;
  for (std::uint8_t edge : edges)
    if ((edge & 1) || ((edge & 2) && walled)) value = std::min(value, EdgeCoverValue(edge));
  return value;
}

std::int32_t CBattleMap::GetTileEdgeCover(std::int32_t x, std::int32_t y, bool recurse) {
  std::int32_t value = EdgeCoverOf(x, y);
  if (recurse && value == kNoCover && IsOnMap(x, y) && (GetTile(x, y).objectFlags & kTileWall)) {
    // A walled tile without cover of its own takes the best of its neighbours'.
    if (x - 1 > 0) value = std::min(value, EdgeCoverOf(x - 1, y));
    if (x + 1 < mWidth) value = std::min(value, EdgeCoverOf(x + 1, y));
    if (y - 1 > 0) value = std::min(value, EdgeCoverOf(x, y - 1));
    if (y + 1 < mHeight) value = std::min(value, EdgeCoverOf(x, y + 1));
  }
  return value;
}
