#pragma once
// CRouteReach: which tiles the walls of the map join, for the questions that only ask whether
// a route exists. A search under an occupancy rule where units block nothing is stopped only by
// tile edges and, for a unit standing in play, the closed border band; so two tiles are joined
// exactly when they share a region of this map, and the answer needs no search at all. Where
// units can block, regions that differ still mean no route (units only close more tiles).
//
// The regions are worked out again only when an edge of some tile changed: the map notes the
// tiles handed out for writing, and those are compared with the edges the regions were made of.

#include <cstdint>
#include <vector>

class CBattleMap;

class CRouteReach {
 public:
  // True when a step from (x0, y0) and then steps through open tiles reach (x1, y1), every
  // step judged as the route search judges it with no unit in the way; `band` closes the
  // border band. The two tiles lie on the map and differ.
  bool Joined(CBattleMap& map, bool band, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

 private:
  // Brings the edges copy up to date with the map; true when an edge changed.
  bool EdgesChanged(CBattleMap& map);
  void Label(bool band);

  const CBattleMap* mMap = nullptr;
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  // The edge bits (1 toward y - 1, 2 x + 1, 4 y + 1, 8 x - 1) of each tile, row by row.
  std::vector<std::uint8_t> mEdges;
  // Per tile, with and without the border band: 0 for a closed tile, else its region.
  std::vector<std::uint32_t> mRegion[2];
  bool mLabelled[2] = {false, false};
  std::vector<std::uint32_t> mNoted;
  std::vector<std::uint32_t> mQueue;
};
