/*
 * Answers whether walls alone let one tile reach another, by flood filling the map into numbered
 * regions and comparing the numbers. Joined first has EdgesChanged refresh the copy of the edges,
 * drops both labellings if an edge differs, and lets Label rebuild only the one asked for. Both
 * labellings are made from that copy, so it has to be current before either is read.
 */
#include "world/routes/RouteReach.h"

#include "world/map/BattleMap.h"
#include "world/routes/RouteFinder.h"

namespace {

constexpr std::int32_t kDirX[8] = {0, 0, 1, -1, 1, 1, -1, -1};
constexpr std::int32_t kDirY[8] = {-1, 1, 0, 0, 1, -1, 1, -1};

// The edge bits a step of (dx, dy) crosses, as the search reads them: the tile left by the
// step must have none of them, the tile entered none of those of the step back.
constexpr std::uint8_t kStepEdges[9] = {9, 8, 12, 1, 0, 4, 3, 2, 6};
// A step of (1, 0) reads entry 2 * 3 + 1 = 7, the x + 1 edge; (1, 1) reads entry 8, which is 6, so
// either of two edges stops a diagonal.
constexpr std::uint8_t StepEdges(std::int32_t dx, std::int32_t dy) { return kStepEdges[(dx + 1) * 3 + (dy + 1)]; }

std::uint8_t TileEdges(const MapTile& tile) { return static_cast<std::uint8_t>((tile.mark >> 4) & COST_EDGE_BITS); }

}  // namespace

bool CRouteReach::EdgesChanged(CBattleMap& map) {
  // Read through a const reference, as the writable GetTile would note each tile looked at as one
  // to compare again.
  const CBattleMap& tiles = map;
  const std::int32_t w = map.GetWidth(), h = map.GetHeight();
  const bool all = !map.TakeRouteNotedTiles(mNoted);
  if (&map != mMap || w != mWidth || h != mHeight) {
    mMap = &map;
    mWidth = w;
    mHeight = h;
    mEdges.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) mEdges[static_cast<std::size_t>(y * w + x)] = TileEdges(tiles.GetTile(x, y));
    return true;
  }
  bool changed = false;
  auto compare = [&](std::uint32_t i) {
    // Undoes y * w + x: on a map 100 wide, index 205 is tile (5, 2).
    const std::uint8_t edges = TileEdges(tiles.GetTile(static_cast<std::int32_t>(i % static_cast<std::uint32_t>(w)),
                                                        static_cast<std::int32_t>(i / static_cast<std::uint32_t>(w))));
    if (edges == mEdges[i]) return;
    mEdges[i] = edges;
    changed = true;
  };
  if (all) {
    for (std::uint32_t i = 0; i < mEdges.size(); ++i) compare(i);
  } else {
    for (std::uint32_t i : mNoted) compare(i);
  }
  return changed;
}

void CRouteReach::Label(bool band) {
  std::vector<std::uint32_t>& region = mRegion[band ? 1 : 0];
  const std::int32_t w = mWidth, h = mHeight;
  region.assign(mEdges.size(), 0);
  const auto closed = [&](std::int32_t x, std::int32_t y) {
    return band && (x < MAP_BORDER || y < MAP_BORDER || x >= w - MAP_BORDER || y >= h - MAP_BORDER);
  };
  // A region holds any tile marked 0 it is joined to; closed tiles take none.
  constexpr std::uint32_t kUnset = UINT32_MAX;
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      if (!closed(x, y)) region[static_cast<std::size_t>(y * w + x)] = kUnset;
  std::uint32_t next = 0;
  for (std::uint32_t seed = 0; seed < region.size(); ++seed) {
    if (region[seed] != kUnset) continue;
    // Numbers start at 1, leaving 0 to closed tiles.
    region[seed] = ++next;
    mQueue.assign(1, seed);
    // Walked by index because the queue grows, and may move, during the loop.
    for (std::size_t at = 0; at < mQueue.size(); ++at) {
      const std::uint32_t i = mQueue[at];
      const std::int32_t x = static_cast<std::int32_t>(i % static_cast<std::uint32_t>(w));
      const std::int32_t y = static_cast<std::int32_t>(i / static_cast<std::uint32_t>(w));
      for (int d = 0; d < 8; ++d) {
        const std::int32_t nx = x + kDirX[d], ny = y + kDirY[d];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const auto n = static_cast<std::uint32_t>(ny * w + nx);
        if (region[n] != kUnset) continue;
        // The step back tests the same two conditions, so joining works both ways and the regions
        // do not depend on which tile seeds them.
        if ((mEdges[i] & StepEdges(kDirX[d], kDirY[d])) || (mEdges[n] & StepEdges(-kDirX[d], -kDirY[d]))) continue;
        region[n] = next;
        mQueue.push_back(n);
      }
    }
  }
  mLabelled[band ? 1 : 0] = true;
}

bool CRouteReach::Joined(CBattleMap& map, bool band, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                         std::int32_t y1) {
  if (EdgesChanged(map)) mLabelled[0] = mLabelled[1] = false;
  if (!mLabelled[band ? 1 : 0]) Label(band);
  const std::vector<std::uint32_t>& region = mRegion[band ? 1 : 0];
  const std::int32_t w = mWidth;
  const std::uint32_t goal = region[static_cast<std::size_t>(y1 * w + x1)];
  if (goal == 0) return false;
  // The start itself may be closed (a search starts anywhere): it joins what its own steps
  // reach.
  const std::uint8_t from = mEdges[static_cast<std::size_t>(y0 * w + x0)];
  // A start in the closed band has region 0, so its own number can't be compared with the goal's;
  // a neighbour in the goal's region counts only if no edge stops the step to it.
  for (int d = 0; d < 8; ++d) {
    const std::int32_t nx = x0 + kDirX[d], ny = y0 + kDirY[d];
    if (nx < 0 || ny < 0 || nx >= w || ny >= mHeight) continue;
    const auto n = static_cast<std::size_t>(ny * w + nx);
    if (region[n] != goal) continue;
    if ((from & StepEdges(kDirX[d], kDirY[d])) || (mEdges[n] & StepEdges(-kDirX[d], -kDirY[d]))) continue;
    return true;
  }
  return false;
}
