#include "world/routes/AStar.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/map/BattleMap.h"
#include "world/routes/RouteFinder.h"
#include "world/units/WorldMath.h"

#include <algorithm>
#include <utility>

namespace {

// Neighbours are tried in this order; it decides between routes of equal cost.
constexpr std::int32_t kDirX[8] = {0, 0, 1, -1, 1, 1, -1, -1};
constexpr std::int32_t kDirY[8] = {-1, 1, 0, 0, 1, -1, 1, -1};

// The edge bits a step crosses, by (dx + 1) * 3 + (dy + 1): 1 toward y - 1, 2 toward x + 1,
// 4 toward y + 1, 8 toward x - 1.
constexpr std::uint32_t kStepEdges[9] = {9, 8, 12, 1, 0, 4, 3, 2, 6};

constexpr std::uint32_t StepEdges(std::int32_t dx, std::int32_t dy) { return kStepEdges[(dx + 1) * 3 + (dy + 1)]; }

// Per direction: the edges the step leaves its tile by, and those it enters the next by.
constexpr std::uint32_t EdgesOut(int d) { return StepEdges(kDirX[d], kDirY[d]); }
constexpr std::uint32_t EdgesIn(int d) { return StepEdges(-kDirX[d], -kDirY[d]); }
constexpr std::uint32_t kEdgesOut[8] = {EdgesOut(0), EdgesOut(1), EdgesOut(2), EdgesOut(3),
                                        EdgesOut(4), EdgesOut(5), EdgesOut(6), EdgesOut(7)};
constexpr std::uint32_t kEdgesIn[8] = {EdgesIn(0), EdgesIn(1), EdgesIn(2), EdgesIn(3),
                                       EdgesIn(4), EdgesIn(5), EdgesIn(6), EdgesIn(7)};

int Direction(std::int32_t dx, std::int32_t dy) {
  for (int d = 0; d < 8; ++d) {
    if (kDirX[d] == dx && kDirY[d] == dy) return d;
  }
  return -1;
}

// The cost of a step in direction d between two cells, the destination's tile cost times
// `costlier` under its costlier flag and times the straight or diagonal charge; false when
// the step is blocked: by the destination itself, by the source's own edge on the side of
// travel, or by the destination's edge on the side it is entered from.
inline bool StepCost(std::uint32_t from, std::uint32_t to, int d, std::uint32_t costlier, std::uint32_t diagonal,
                     std::uint32_t& cost) {
  std::uint32_t c = to >> 16;
  if (to & COST_COSTLIER) c *= costlier;
  if (to & COST_BLOCKED) return false;
  if (from & kEdgesOut[d] & COST_EDGE_BITS) return false;
  if (to & kEdgesIn[d] & COST_EDGE_BITS) return false;
  // A costlier tile under the flood's factor can pass 32 bits; it wraps, in unsigned
  // arithmetic, so that every machine gets the same (wrapped) cost.
  cost = c * (d >= 4 ? diagonal : 256u);
  return true;
}

constexpr std::uint32_t kSearchCostlier = 2, kSearchDiagonal = 362;
constexpr std::uint32_t kFloodCostlier = 100, kFloodDiagonal = 384;

// f keeps only the low 24 bits of g, read as a signed number.
std::int32_t Low24(std::int32_t g) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(g) << 8) >> 8;
}

std::int32_t AddWrapped(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}

// The heuristic squares 256 dx and 256 dy in 32 bits; each square fits, and their sum wraps
// exactly when dx^2 + dy^2 passes 65536, so the heuristic depends only on the low 16 bits of
// dx^2 + dy^2: IntSqrt(65536 m) for m of 0..65535, read from a table built once.
const std::uint16_t* HeuristicTable() {
  static const std::vector<std::uint16_t> table = [] {
    std::vector<std::uint16_t> t(65536);
    for (std::uint32_t m = 0; m < 65536; ++m) t[m] = static_cast<std::uint16_t>(IntSqrt(m << 16));
    return t;
  }();
  return table.data();
}

// Stands in where no cell source is set: every cell is read as it is.
class CNoCellFill final : public CCostCellSource {
 public:
  void FillCostCell(std::uint32_t) override {}
};

CNoCellFill gNoCellFill;
constexpr std::uint8_t kNoCellGeneration = 0;

// The dearest step a search may price: the highest tile cost, costlier and diagonal. g stays
// clear of wrapping on any step from a node whose g is at most INT32_MAX less this.
constexpr std::int32_t kDearestSearchStep = static_cast<std::int32_t>(0xFFFFu * kSearchCostlier * kSearchDiagonal);

}  // namespace

CAStar::CAStar(std::int32_t width, std::int32_t height, const std::uint32_t* costMap)
    : mCostMap(costMap),
      mCellSource(&gNoCellFill),
      mCellGeneration(&kNoCellGeneration),
      mHeuristic(HeuristicTable()),
      mWidth(width),
      mHeight(height) {
  KASSERT(width >= 0 && height >= 0 && width <= MAX_MAP_SIDE && height <= MAX_MAP_SIDE);
  std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  mOpen.Alloc(static_cast<std::uint32_t>(count));
  mPocketMark.assign(count, 0);
  mNodes.assign(count, TAStarNode{});
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      TAStarNode& node = mNodes[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
      node.x = static_cast<std::uint8_t>(x);
      node.y = static_cast<std::uint8_t>(y);
    }
  }
  // Index steps of the directions.
  const std::int32_t offset[8] = {-width, width, 1, -1, width + 1, 1 - width, width - 1, -width - 1};
  std::copy(offset, offset + 8, mOffset);
}

void CAStar::SetCellSource(CCostCellSource* source, const std::uint8_t* generation) {
  mCellSource = source ? source : &gNoCellFill;
  mCellGeneration = source ? generation : &kNoCellGeneration;
}

TAStarNode& CAStar::GetNode(std::int32_t x, std::int32_t y) {
  if (!(x >= 0)) KernelFatalError("x>=0", __FILE__, __LINE__);
  if (!(x < mWidth)) KernelFatalError("x<ASTHE_WIDTH", __FILE__, __LINE__);
  if (!(y >= 0)) KernelFatalError("y>=0", __FILE__, __LINE__);
  if (!(y < mHeight)) KernelFatalError("y<ASTHE_HEIGHT", __FILE__, __LINE__);
  return mNodes[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)];
}

void CAStar::StartSearch() {
  ++mStamp;
  if (mStamp == 0) {
    for (TAStarNode& node : mNodes) node.openMark = node.reachedMark = 0;
    mStamp = 1;
  }
  mFound = nullptr;
  mOpen.Clear();
}

bool CAStar::SearchStepCost(const TAStarNode& from, std::int32_t dx, std::int32_t dy, std::uint32_t& cost) const {
  int d = Direction(dx, dy);
  if (d < 0) return false;
  std::uint32_t a = IndexOf(from);
  std::uint32_t b = static_cast<std::uint32_t>(static_cast<std::int32_t>(a) + dy * mWidth + dx);
  return StepCost(Cell(a), Cell(b), d, kSearchCostlier, kSearchDiagonal, cost);
}

bool CAStar::FloodStepCost(const TAStarNode& from, std::int32_t dx, std::int32_t dy, std::uint32_t& cost) const {
  KASSERT(dx==-1 || dx==1 || dx == 0);
  KASSERT(dy==-1 || dy==1 || dy == 0);
  KASSERT(dx || dy);
  std::uint32_t a = IndexOf(from);
  std::uint32_t b = static_cast<std::uint32_t>(static_cast<std::int32_t>(a) + dy * mWidth + dx);
  return StepCost(Cell(a), Cell(b), Direction(dx, dy), kFloodCostlier, kFloodDiagonal, cost);
}

std::int32_t CAStar::Heuristic(const TAStarNode& node, const TAStarNode& goal) const {
  std::uint32_t dx = static_cast<std::uint32_t>(node.x - goal.x);
  std::uint32_t dy = static_cast<std::uint32_t>(node.y - goal.y);
  return mHeuristic[(dx * dx + dy * dy) & 0xFFFFu];
}

// What the searches' inner loop reads, copied out of the object: the loop stores bytes (marks,
// step directions), which the compiler must assume may change any member, so members read
// through `this` would be loaded again after every store.
struct CAStar::TGridView {
  const std::uint32_t* costMap;
  CCostCellSource* source;
  std::uint8_t generation;
  std::int32_t width;
  std::int32_t height;
  std::int32_t offset[8];

  // Read for every step the searches try: inline, with the fill (rare once a search has
  // spread) out of the way.
  __attribute__((always_inline)) std::uint32_t Cell(std::size_t index) const {
    if (((costMap[index] >> 8) & 0xFF) != generation) [[unlikely]] Fill(static_cast<std::uint32_t>(index));
    return costMap[index];
  }
  __attribute__((noinline, cold)) void Fill(std::uint32_t index) const { source->FillCostCell(index); }
};

CAStar::TGridView CAStar::View() const {
  TGridView view{mCostMap, mCellSource, *mCellGeneration, mWidth, mHeight, {}};
  std::copy(mOffset, mOffset + 8, view.offset);
  return view;
}

// Calls visit(neighbour, offset, direction, cost, x, y) for each step out of the node at (x, y)
// that stays on the grid and is not blocked, in the order of the directions, except to
// neighbours that pass(offset) passes over before their cell is read (offset: the neighbour's
// index less the node's); the directions are unrolled, so each step's offsets and edge bits
// are constants. Filling a cell changes only that cell, so the generation stays as the view
// took it. The node's own cell is current: a search opens only the start, whose cell it reads
// first, and cells a step was priced into.
template <typename Pass, typename Visit>
__attribute__((always_inline)) inline void CAStar::ForEachStep(const TGridView& view, std::uint32_t index, std::int32_t x, std::int32_t y,
                                std::uint32_t costlier, std::uint32_t diagonal, Pass&& pass, Visit&& visit) {
  // Away from the grid's edge no step leaves it, so the steps there test no coordinate.
  const bool inside = (static_cast<std::uint32_t>(x - 1) < static_cast<std::uint32_t>(view.width - 2)) &
                      (static_cast<std::uint32_t>(y - 1) < static_cast<std::uint32_t>(view.height - 2));
  if (inside) {
    EachStep<false>(view, index, x, y, costlier, diagonal, pass, visit);
  } else {
    EachStep<true>(view, index, x, y, costlier, diagonal, pass, visit);
  }
}

template <bool kEdge, typename Pass, typename Visit>
__attribute__((always_inline)) inline void CAStar::EachStep(const TGridView& view, std::uint32_t index, std::int32_t x,
                                                            std::int32_t y, std::uint32_t costlier,
                                                            std::uint32_t diagonal, Pass&& pass, Visit&& visit) {
  const std::uint32_t cell = view.costMap[index];
  auto step = [&]<int d>() __attribute__((always_inline)) {
    const std::int32_t nx = x + kDirX[d];
    const std::int32_t ny = y + kDirY[d];
    if constexpr (kEdge && kDirX[d] < 0) {
      if (nx < 0) return;
    } else if constexpr (kEdge && kDirX[d] > 0) {
      if (nx >= view.width) return;
    }
    if constexpr (kEdge && kDirY[d] < 0) {
      if (ny < 0) return;
    } else if constexpr (kEdge && kDirY[d] > 0) {
      if (ny >= view.height) return;
    }
    const std::ptrdiff_t offset = view.offset[d];
    const std::size_t next = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(index) + offset);
    if (pass(offset)) return;
    std::uint32_t cost;
    if (StepCost(cell, view.Cell(next), d, costlier, diagonal, cost)) visit(next, offset, d, cost, nx, ny);
  };
  [&]<int... d>(std::integer_sequence<int, d...>) __attribute__((always_inline)) {
    (step.template operator()<d>(), ...);
  }(std::make_integer_sequence<int, 8>{});
}

// A node whose key fell: moved up when it is open, else opened.
inline void CAStar::OpenOrRaise(std::uint32_t index, std::int32_t key) {
  if (mNodes[index].openMark == mStamp) {
    mOpen.DecreaseKey(index, key);
  } else {
    mOpen.Push(index, key);
    mNodes[index].openMark = mStamp;
    mNodes[index].reachedMark = mStamp;
  }
}

bool CAStar::FindPath(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t leastStep) {
  StartSearch();
  TAStarNode& start = GetNode(x0, y0);
  TAStarNode& goal = GetNode(x1, y1);
  start.g = 0;
  start.f = Heuristic(start, goal);
  start.dx = 0;
  start.dy = 0;
  OpenOrRaise(IndexOf(start), start.f);

  const TGridView view = View();
  view.Cell(IndexOf(start));
  TAStarNode* const nodes = mNodes.data();
  const std::uint16_t* const heuristic = mHeuristic;
  const std::uint8_t stamp = mStamp;
  const std::int64_t least = leastStep;
  const std::int32_t goalX = goal.x, goalY = goal.y;
  CHeap& open = mOpen;
  const std::uint32_t goalIndex = IndexOf(goal);
  while (!open.IsEmpty()) {
    const std::uint32_t index = open.Pop();
    nodes[index].openMark = 0;
    if (index == goalIndex) {
      mFound = &nodes[index];
      return true;
    }
    const std::int32_t g0 = nodes[index].g;
    // A neighbour already reached for at most g0 and the least step costs no less by any step
    // from here, whatever its cell holds, as long as no step from here can wrap g: passed over
    // before its cell is read. Its cell is current anyway: the step that reached it read it.
    const std::int64_t reach =
        g0 <= INT32_MAX - kDearestSearchStep ? static_cast<std::int64_t>(g0) + least : INT64_MIN;
    // Neighbours by their offset from here: one add to the node's address, not a scaling of
    // the neighbour's index for each.
    TAStarNode* const here = nodes + index;
    ForEachStep(view, index, here->x, here->y, kSearchCostlier, kSearchDiagonal,
                [&](std::ptrdiff_t offset) __attribute__((always_inline)) {
                  const TAStarNode& next = here[offset];
                  return (next.reachedMark == stamp) & (next.g <= reach);
                },
                [&](std::size_t n, std::ptrdiff_t offset, int d, std::uint32_t cost, std::int32_t nx, std::int32_t ny) __attribute__((always_inline)) {
                  const std::int32_t g = AddWrapped(g0, cost);
                  TAStarNode& next = here[offset];
                  // One branch, not two: whether a neighbour is passed over is a coin toss at
                  // the edge of the search, which the branch predictor loses.
                  if ((next.reachedMark == stamp) & (next.g <= g)) return;
                  next.dx = static_cast<std::int8_t>(kDirX[d]);
                  next.dy = static_cast<std::int8_t>(kDirY[d]);
                  next.g = g;
                  const std::uint32_t hx = static_cast<std::uint32_t>(nx - goalX);
                  const std::uint32_t hy = static_cast<std::uint32_t>(ny - goalY);
                  const std::int32_t f = AddWrapped(Low24(g), heuristic[(hx * hx + hy * hy) & 0xFFFFu]);
                  next.f = f;
                  if (next.openMark == stamp) {
                    open.DecreaseKey(static_cast<std::uint32_t>(n), f);
                  } else {
                    open.Push(static_cast<std::uint32_t>(n), f);
                    next.openMark = stamp;
                    next.reachedMark = stamp;
                  }
                });
  }
  return false;
}

bool CAStar::IsWalledOff(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t limit) {
  const TGridView view = View();
  const auto start = IndexOf(GetNode(x0, y0));
  const auto goal = IndexOf(GetNode(x1, y1));
  if (start == goal) return false;
  // No step enters a blocked goal.
  if (view.Cell(goal) & COST_BLOCKED) return true;
  if (++mPocketStamp == 0) {
    std::fill(mPocketMark.begin(), mPocketMark.end(), 0);
    mPocketStamp = 1;
  }
  const std::uint16_t stamp = mPocketStamp;
  mPocket.clear();
  mPocket.push_back(goal);
  mPocketMark[goal] = stamp;
  // Backwards from the goal: every tile a search could step from into a tile of the pocket
  // joins it, until the start is among them or none is left.
  for (std::size_t i = 0; i < mPocket.size(); ++i) {
    const std::uint32_t to = mPocket[i];
    const std::int32_t x = static_cast<std::int32_t>(to % static_cast<std::uint32_t>(view.width));
    const std::int32_t y = static_cast<std::int32_t>(to / static_cast<std::uint32_t>(view.width));
    const std::uint32_t toCell = view.Cell(to);
    for (int d = 0; d < 8; ++d) {
      const std::int32_t fromX = x - kDirX[d], fromY = y - kDirY[d];
      if (fromX < 0 || fromY < 0 || fromX >= view.width || fromY >= view.height) continue;
      const auto from = static_cast<std::uint32_t>(static_cast<std::int32_t>(to) - view.offset[d]);
      if (mPocketMark[from] == stamp) continue;
      const std::uint32_t fromCell = view.Cell(from);
      std::uint32_t cost;
      if (!StepCost(fromCell, toCell, d, kSearchCostlier, kSearchDiagonal, cost)) continue;
      if (from == start) return false;
      // A search stands on a blocked tile only where it starts.
      if (fromCell & COST_BLOCKED) continue;
      if (mPocket.size() >= limit) return false;
      mPocketMark[from] = stamp;
      mPocket.push_back(from);
    }
  }
  return true;
}

void CAStar::FillCostsFrom(std::int32_t x, std::int32_t y) {
  StartSearch();
  TAStarNode& start = GetNode(x, y);
  for (TAStarNode& node : mNodes) node.f = ASTAR_FLOOD_UNREACHED;
  start.f = 0;
  OpenOrRaise(IndexOf(start), 0);

  const TGridView view = View();
  view.Cell(IndexOf(start));
  TAStarNode* const nodes = mNodes.data();
  const std::uint8_t stamp = mStamp;
  while (!mOpen.IsEmpty()) {
    const std::uint32_t index = mOpen.Pop();
    nodes[index].openMark = 0;
    const std::int32_t f0 = nodes[index].f;
    ForEachStep(view, index, nodes[index].x, nodes[index].y, kFloodCostlier, kFloodDiagonal,
                [](std::ptrdiff_t) { return false; }, [&](std::size_t n, std::ptrdiff_t, int, std::uint32_t cost, std::int32_t, std::int32_t) {
                  if ((nodes[n].reachedMark == stamp) & (nodes[n].openMark != stamp)) return;
                  const std::int32_t v = AddWrapped(f0, cost);
                  if (v >= nodes[n].f) return;
                  nodes[n].f = v;
                  OpenOrRaise(static_cast<std::uint32_t>(n), v);
                });
  }
}
