#pragma once
// CAStar: the grid search over the route cost map, and the goal-less cost flood the
// move-range display uses. Units step in eight directions; a straight step costs 256 times
// the tile cost and a diagonal one 362 times (256 * sqrt 2); the flood charges 384 for a
// diagonal instead.
//
// Searches allocate nothing: every search raises an 8-bit stamp, and a node is open or
// closed in the current search only when its mark equals the stamp, so the marks are
// cleared only when the stamp wraps, once every 255 searches.
//
// Results must be identical on every machine: f keeps only the low 24 bits of g (sign
// extended) and the heuristic's squares wrap in 32 bits. Both are part of the route a search
// returns, so neither may be widened.

#include "world/routes/CostCellSource.h"
#include "world/routes/Heap.h"

#include <cstdint>
#include <vector>

struct TAStarNode {
  std::int32_t f;         // the heap key: estimated total in a search, cost from the start in the flood
  std::int32_t g;         // cost from the start
  std::uint8_t x;         // the grid is at most 256 x 256
  std::uint8_t y;
  std::int8_t dx;         // the step that last reached the node; (0, 0) on the start
  std::int8_t dy;
  // Reached (opened at least once), open in the current search while equal to its stamp; a
  // node reached and no longer open is closed. Kept beside g, which every step tested against
  // them reads next.
  std::uint8_t openMark = 0;
  std::uint8_t reachedMark = 0;
};

inline constexpr std::int32_t ASTAR_FLOOD_UNREACHED = 9999999;

class CAStar {
 public:
  // The cost map is the caller's: width x height cells (each 1..256), row by row, read at
  // every search.
  CAStar(std::int32_t width, std::int32_t height, const std::uint32_t* costMap);
  CAStar(const CAStar&) = delete;
  CAStar& operator=(const CAStar&) = delete;

  // Cells filled on first read: a cell is current while its byte 1 equals *generation, else the
  // source fills it before it is read. Without a source every cell counts as current.
  void SetCellSource(CCostCellSource* source, const std::uint8_t* generation);
  // True when a route exists; the goal is then the found node and following dx, dy back
  // from it reaches the start. leastStep is the least a straight step may cost on the cost map
  // (256 times its cheapest cell): the search passes over a neighbour it has already reached
  // for no more than the node's cost and that without reading its cell. 0 always holds.
  bool FindPath(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t leastStep = 0);
  // True when no route leads from (x0, y0) to (x1, y1) because the goal lies in a closed pocket
  // of fewer than `limit` tiles, the start outside it (or on a tile no step may enter). Steps
  // are judged as FindPath judges them, so FindPath would fail too; it would only learn so
  // after walking every tile the start can reach, the whole map on open ground. False says
  // nothing: the pocket was larger, or open to the start.
  bool IsWalledOff(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t limit);
  // Afterwards every node's f is the cheapest flood cost from (x, y), or
  // ASTAR_FLOOD_UNREACHED.
  void FillCostsFrom(std::int32_t x, std::int32_t y);

  // The nodes as the last FindPath or flood here left them. The route finder answers a search
  // asked again over unchanged cells from memory without calling FindPath: after a route search
  // of the battle the nodes may be an older search's, so only a flood's or a search's own caller
  // reads them.
  TAStarNode& GetNode(std::int32_t x, std::int32_t y);
  TAStarNode* GetFoundNode() const { return mFound; }
  std::uint8_t GetStamp() const { return mStamp; }
  std::int32_t GetWidth() const { return mWidth; }
  std::int32_t GetHeight() const { return mHeight; }

  // The cost of the step from a node to its neighbour at (dx, dy), which must lie on the
  // grid; false when the step is blocked.
  bool SearchStepCost(const TAStarNode& from, std::int32_t dx, std::int32_t dy, std::uint32_t& cost) const;
  bool FloodStepCost(const TAStarNode& from, std::int32_t dx, std::int32_t dy, std::uint32_t& cost) const;

 private:
  struct TGridView;
  void StartSearch();
  TGridView View() const;
  template <typename Pass, typename Visit>
  static void ForEachStep(const TGridView& view, std::uint32_t index, std::int32_t x, std::int32_t y,
                          std::uint32_t costlier, std::uint32_t diagonal, Pass&& pass, Visit&& visit);
  template <bool kEdge, typename Pass, typename Visit>
  static void EachStep(const TGridView& view, std::uint32_t index, std::int32_t x, std::int32_t y,
                       std::uint32_t costlier, std::uint32_t diagonal, Pass&& pass, Visit&& visit);
  void OpenOrRaise(std::uint32_t index, std::int32_t key);
  std::int32_t Heuristic(const TAStarNode& node, const TAStarNode& goal) const;
  std::uint32_t Cell(std::uint32_t index) const {
    if (((mCostMap[index] >> 8) & 0xFF) != *mCellGeneration) mCellSource->FillCostCell(index);
    return mCostMap[index];
  }
  std::uint32_t IndexOf(const TAStarNode& node) const {
    return static_cast<std::uint32_t>(&node - mNodes.data());
  }

  CHeap mOpen;
  std::vector<TAStarNode> mNodes;
  TAStarNode* mFound = nullptr;
  std::uint8_t mStamp = 0;
  // The pocket IsWalledOff gathers: its tiles in the order found, and a mark per tile that is
  // current while it equals the stamp.
  std::vector<std::uint32_t> mPocket;
  std::vector<std::uint16_t> mPocketMark;
  std::uint16_t mPocketStamp = 0;
  const std::uint32_t* mCostMap;
  CCostCellSource* mCellSource;
  const std::uint8_t* mCellGeneration;
  const std::uint16_t* mHeuristic;
  std::int32_t mWidth;
  std::int32_t mHeight;
  std::int32_t mOffset[8];
};
