#include "support/Fatal.h"

#include "world/routes/AStar.h"
#include "world/routes/RouteFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using TTile = std::pair<int, int>;

std::uint32_t Cell(std::uint32_t cost, std::uint32_t flags = 0) { return cost << 16 | flags; }

// A grid of cells given as costs row by row; flags are added afterwards.
struct Grid {
  Grid(int w, int h, std::vector<std::uint32_t> costs) : width(w), height(h) {
    for (std::uint32_t c : costs) cells.push_back(Cell(c));
  }
  Grid(int w, int h, std::uint32_t cost) : Grid(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), cost)) {}
  std::uint32_t& At(int x, int y) { return cells[static_cast<std::size_t>(y * width + x)]; }

  int width;
  int height;
  std::vector<std::uint32_t> cells;
};

// The route of the last successful search, start first, and its total.
std::vector<TTile> Route(CAStar& search) {
  std::vector<TTile> tiles;
  TAStarNode* node = search.GetFoundNode();
  for (;;) {
    tiles.insert(tiles.begin(), {node->x, node->y});
    if (node->dx == 0 && node->dy == 0) break;
    node = &search.GetNode(node->x - node->dx, node->y - node->dy);
  }
  return tiles;
}

TEST(HeapTest, EqualKeysFollowTheHeapsTieRules) {
  CHeap heap;
  heap.Alloc(6);
  // Pushed 0, 1, 2 with one key: the newest rises to the top, and the old last element
  // sinks past an equal left child when the top is taken.
  for (std::uint32_t node = 0; node < 3; ++node) heap.Push(node, 5);
  std::vector<std::uint32_t> order;
  while (!heap.IsEmpty()) order.push_back(heap.Pop());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 0, 1}));

  // Decrease-key lifts an open node; a node that is not in the heap is left alone.
  for (std::uint32_t node = 0; node < 4; ++node) heap.Push(node, 10 * static_cast<std::int32_t>(node + 1));
  heap.DecreaseKey(3, 1);
  heap.DecreaseKey(5, 0);
  EXPECT_EQ(heap.Count(), 4u);
  EXPECT_EQ(heap.Pop(), 3u);
  EXPECT_EQ(heap.Pop(), 0u);
}

TEST(HeapTest, KeysLeaveInSignedOrderAcrossTheWholeRange) {
  // Keys are f as the searches make it: negative where g wraps its 24 bits, and anywhere in
  // 32 bits in the flood, whose costs wrap.
  const std::vector<std::int32_t> keys = {3, -1, INT32_MIN, 0, INT32_MAX, -(1 << 23), 7, INT32_MAX - 1, -2, 1 << 23};
  CHeap heap;
  heap.Alloc(static_cast<std::uint32_t>(keys.size()));
  for (std::uint32_t node = 0; node < keys.size(); ++node) heap.Push(node, keys[node]);
  // The smallest key comes first even when it was lowered from the largest.
  heap.DecreaseKey(4, INT32_MIN + 1);
  std::vector<std::int32_t> popped;
  std::vector<std::uint32_t> first;
  while (!heap.IsEmpty()) {
    const std::uint32_t node = heap.Pop();
    if (first.size() < 2) first.push_back(node);
    popped.push_back(node == 4 ? INT32_MIN + 1 : keys[node]);
  }
  EXPECT_EQ(first, (std::vector<std::uint32_t>{2, 4}));
  EXPECT_TRUE(std::is_sorted(popped.begin(), popped.end()));
  EXPECT_EQ(popped.size(), keys.size());
}

// After pops the array still holds, past the heap's end, elements no longer in it: a falling
// key lifts the node's live element, and a node taken out is left alone.
TEST(HeapTest, AFallingKeyAfterPopsLiftsTheNodesLiveElement) {
  CHeap heap;
  heap.Alloc(8);
  for (std::uint32_t node = 0; node < 6; ++node) heap.Push(node, 10 * static_cast<std::int32_t>(node + 1));
  // Node 5, the last, sank from the root: its old place, now past the end, still names it.
  EXPECT_EQ(heap.Pop(), 0u);
  heap.DecreaseKey(0, 1);
  EXPECT_EQ(heap.Count(), 5u);
  heap.DecreaseKey(5, 5);
  std::vector<std::uint32_t> order;
  while (!heap.IsEmpty()) order.push_back(heap.Pop());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 1, 2, 3, 4}));
}

TEST(HeapTest, ARaisedKeyStaysWhereItIsAndTheRestPopsAsBefore) {
  CHeap heap;
  heap.Alloc(8);
  const std::int32_t keys[8] = {1, 2, 200, 3, 4, 201, 202, 100};
  for (std::uint32_t node = 0; node < 8; ++node) heap.Push(node, keys[node]);
  // Node 1's key rises to 150 without moving, so it stands above 3 and 4. The last element
  // (100) sinks from the root only while it is not lower than the smaller child (150): it
  // stays at the root and comes out next.
  heap.DecreaseKey(1, 150);
  std::vector<std::uint32_t> order;
  while (!heap.IsEmpty()) order.push_back(heap.Pop());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 7, 1, 3, 4, 2, 5, 6}));
}

TEST(HeapTest, MisuseIsFatal) {
  CHeap heap;
  heap.Alloc(1);
  EXPECT_FATAL(heap.Alloc(1), "!mAllocated && \"mA==NULL\"");
  EXPECT_FATAL(heap.Pop(), "mN > 0");
  heap.Push(0, 0);
  EXPECT_FATAL(heap.Push(0, 0), "mN <= mSizeMax");
}

TEST(AStarTest, ChargesStraightAndDiagonalStepsByTheTileCost) {
  Grid grid(5, 5, 2);
  CAStar search(grid.width, grid.height, grid.cells.data());
  struct Case {
    TTile goal;
    std::int32_t total;
    std::vector<TTile> route;
  };
  const Case cases[] = {
      {{0, 4}, 4 * 512, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
      {{4, 4}, 4 * 724, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      // Equal routes: the first way found to a node keeps it, and neighbours are tried
      // up, down, right, left, then the diagonals.
      {{4, 2}, 2 * 512 + 2 * 724, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}}},
      {{2, 4}, 2 * 512 + 2 * 724, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {2, 4}}},
      {{0, 0}, 0, {{0, 0}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(search.FindPath(0, 0, c.goal.first, c.goal.second));
    EXPECT_EQ(search.GetFoundNode()->g, c.total);
    EXPECT_EQ(Route(search), c.route) << c.goal.first << "," << c.goal.second;
  }
}

TEST(AStarTest, TheHeapDecidesBetweenRoutesOfEqualCost) {
  // Both ways to (1, 1) cost 2048; (1, 0) was pushed last with the same key as (0, 1), so it
  // comes out first and its way is kept.
  Grid first(3, 3, {6, 2, 2, 2, 6, 2, 2, 2, 4});
  CAStar a(first.width, first.height, first.cells.data());
  ASSERT_TRUE(a.FindPath(0, 0, 1, 1));
  EXPECT_EQ(a.GetFoundNode()->g, 2048);
  EXPECT_EQ(Route(a), (std::vector<TTile>{{0, 0}, {1, 0}, {1, 1}}));

  // Here an element sinking in the heap meets two equal children and takes the left one.
  Grid second(4, 3, {6, 2, 2, 2, 2, 2, 6, 2, 2, 6, 2, 4});
  CAStar b(second.width, second.height, second.cells.data());
  ASSERT_TRUE(b.FindPath(2, 0, 2, 2));
  EXPECT_EQ(b.GetFoundNode()->g, 1448);
  EXPECT_EQ(Route(b), (std::vector<TTile>{{2, 0}, {1, 1}, {2, 2}}));
}

TEST(AStarTest, EdgesOnEitherSideBlockTheSteps) {
  // Edge bits: 1 toward y - 1, 2 toward x + 1, 4 toward y + 1, 8 toward x - 1.
  struct Case {
    const char* what;
    TTile tile;
    std::uint32_t edges;
    int dx;
    int dy;
    bool blocked;
  };
  const Case cases[] = {
      {"source edge on the side of travel", {1, 1}, 2, 1, 0, true},
      {"destination edge facing the source", {2, 1}, 8, 1, 0, true},
      {"destination edge on the far side", {2, 1}, 2, 1, 0, false},
      {"source edge behind", {1, 1}, 8, 1, 0, false},
      {"diagonal: source's x edge", {1, 1}, 2, 1, 1, true},
      {"diagonal: source's y edge", {1, 1}, 4, 1, 1, true},
      {"diagonal: destination's x edge", {2, 2}, 8, 1, 1, true},
      {"diagonal: destination's y edge", {2, 2}, 1, 1, 1, true},
      {"diagonal: destination's other edges", {2, 2}, 6, 1, 1, false},
  };
  for (const Case& c : cases) {
    Grid grid(4, 4, 2);
    grid.At(c.tile.first, c.tile.second) |= c.edges;
    CAStar search(grid.width, grid.height, grid.cells.data());
    std::uint32_t cost = 0;
    EXPECT_EQ(!search.SearchStepCost(search.GetNode(1, 1), c.dx, c.dy, cost), c.blocked) << c.what;
    EXPECT_EQ(!search.FloodStepCost(search.GetNode(1, 1), c.dx, c.dy, cost), c.blocked) << c.what;
  }
}

TEST(AStarTest, CostlierAndBlockedCells) {
  Grid grid(3, 3, 4);
  grid.At(1, 0) |= COST_COSTLIER;
  grid.At(2, 0) |= COST_BLOCKED;
  CAStar search(grid.width, grid.height, grid.cells.data());
  std::uint32_t cost = 0;
  ASSERT_TRUE(search.SearchStepCost(search.GetNode(0, 0), 1, 0, cost));
  EXPECT_EQ(cost, 256u * 8);
  ASSERT_TRUE(search.FloodStepCost(search.GetNode(0, 0), 1, 0, cost));
  EXPECT_EQ(cost, 256u * 400);
  ASSERT_TRUE(search.FloodStepCost(search.GetNode(0, 1), 1, -1, cost));
  EXPECT_EQ(cost, 384u * 400);
  EXPECT_FALSE(search.SearchStepCost(search.GetNode(1, 1), 1, -1, cost));

  // A wall of blocked cells leaves no route.
  for (int y = 0; y < 3; ++y) grid.At(1, y) |= COST_BLOCKED;
  EXPECT_FALSE(search.FindPath(0, 0, 2, 2));
  EXPECT_EQ(search.GetFoundNode(), nullptr);
}

TEST(AStarTest, FLeavesOnlyTheLow24BitsOfG) {
  // One step onto a cell of the highest cost gives g = 256 * 65535, whose low 24 bits read
  // as -256.
  Grid grid(3, 1, 65535);
  CAStar search(grid.width, grid.height, grid.cells.data());
  ASSERT_TRUE(search.FindPath(0, 0, 2, 0));
  EXPECT_EQ(search.GetNode(1, 0).g, 256 * 65535);
  EXPECT_EQ(search.GetNode(1, 0).f, -256 + 256);
}

TEST(AStarTest, FloodGivesTheCheapestCostOrUnreached) {
  Grid grid(4, 3, 2);
  grid.At(1, 1) |= COST_COSTLIER;
  grid.At(3, 0) |= COST_BLOCKED;
  grid.At(3, 2) = Cell(4, 1);   // its edge toward y - 1
  CAStar search(grid.width, grid.height, grid.cells.data());
  search.FillCostsFrom(0, 0);
  const std::int32_t expected[3][4] = {
      {0, 512, 1024, ASTAR_FLOOD_UNREACHED},
      {512, 51712, 1280, 1792},
      {1024, 1280, 1792, 2816},
  };
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(search.GetNode(x, y).f, expected[y][x]) << x << "," << y;
  }
}

TEST(AStarTest, TheStampWrapsAfter255SearchesAndClearsTheMarks) {
  Grid grid(6, 6, 2);
  CAStar fresh(grid.width, grid.height, grid.cells.data());
  ASSERT_TRUE(fresh.FindPath(0, 0, 5, 3));
  std::vector<TTile> expected = Route(fresh);

  // The first search leaves marks of stamp 1 with small g near (5, 5); the next 254 touch
  // only their start. The 256th search takes stamp 1 again and must not see those marks.
  CAStar search(grid.width, grid.height, grid.cells.data());
  ASSERT_TRUE(search.FindPath(5, 5, 0, 0));
  for (int i = 2; i <= 255; ++i) search.FindPath(0, 0, 0, 0);
  EXPECT_EQ(search.GetStamp(), 255);
  ASSERT_TRUE(search.FindPath(0, 0, 5, 3));
  EXPECT_EQ(search.GetStamp(), 1);
  EXPECT_EQ(Route(search), expected);
  EXPECT_EQ(search.GetFoundNode()->g, 2 * 512 + 3 * 724);
}

// A cell source that stamps the generation into a cell when it fills it and notes the order
// cells were filled in.
class CFillLog final : public CCostCellSource {
 public:
  CFillLog(std::vector<std::uint32_t>& cells, std::uint8_t generation) : mCells(cells), mGeneration(generation) {}
  void FillCostCell(std::uint32_t index) override {
    order.push_back(index);
    mCells[index] = (mCells[index] & ~COST_GENERATION_BITS) | static_cast<std::uint32_t>(mGeneration) << 8;
  }
  std::vector<std::uint32_t> order;

 private:
  std::vector<std::uint32_t>& mCells;
  std::uint8_t mGeneration;
};

TEST(AStarTest, TheLeastStepPassesOverOnlyNeighboursTheSearchWouldPassOver) {
  // Random grids searched twice, without and with the least step: the searches must leave
  // every node alike, fill the same cells in the same order and find the same route. The
  // dearest grid's g passes 2^31 on long routes, where no neighbour may be passed over.
  struct Shape {
    int width, height;
    std::uint32_t low, high;   // the range of tile costs
    std::uint32_t costlier;    // in 16ths
  };
  const Shape shapes[] = {{1, 9, 1, 9, 2}, {2, 7, 3, 5, 2}, {17, 13, 1, 12, 2},
                          {40, 40, 2, 40, 4}, {64, 64, 60000, 65535, 12}};
  std::uint32_t seed = 88;
  auto random = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int found = 0;
  for (const Shape& shape : shapes) {
    for (int trial = 0; trial < 8; ++trial) {
      Grid grid(shape.width, shape.height, 0);
      std::uint32_t cheapest = 0xFFFF;
      for (std::uint32_t& cell : grid.cells) {
        const std::uint32_t cost = shape.low + random(shape.high - shape.low + 1);
        cheapest = std::min(cheapest, cost);
        std::uint32_t flags = random(16) < shape.costlier ? COST_COSTLIER : 0;
        if (random(16) == 0) flags |= COST_BLOCKED;
        if (random(8) == 0) flags |= random(16);
        cell = Cell(cost, flags);
      }
      const int x0 = static_cast<int>(random(static_cast<std::uint32_t>(shape.width)));
      const int y0 = static_cast<int>(random(static_cast<std::uint32_t>(shape.height)));
      const int x1 = static_cast<int>(random(static_cast<std::uint32_t>(shape.width)));
      const int y1 = static_cast<int>(random(static_cast<std::uint32_t>(shape.height)));
      // Every cell starts stale, so the sources see each first read.
      const std::uint8_t generation = 1;
      std::vector<std::uint32_t> plainCells = grid.cells, quickCells = grid.cells;
      CFillLog plainLog(plainCells, generation), quickLog(quickCells, generation);
      CAStar plain(grid.width, grid.height, plainCells.data());
      CAStar quick(grid.width, grid.height, quickCells.data());
      plain.SetCellSource(&plainLog, &generation);
      quick.SetCellSource(&quickLog, &generation);
      const bool routed = plain.FindPath(x0, y0, x1, y1);
      ASSERT_EQ(quick.FindPath(x0, y0, x1, y1, 256 * cheapest), routed);
      found += routed;
      EXPECT_EQ(quickLog.order, plainLog.order);
      for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
          const TAStarNode& a = plain.GetNode(x, y);
          const TAStarNode& b = quick.GetNode(x, y);
          ASSERT_TRUE(a.f == b.f && a.g == b.g && a.dx == b.dx && a.dy == b.dy && a.openMark == b.openMark &&
                      a.reachedMark == b.reachedMark)
              << "node " << x << "," << y << " of a search from " << x0 << "," << y0 << " to " << x1 << "," << y1;
        }
      }
    }
  }
  // Most searches find their goal: the routes, not only the failures, were compared.
  EXPECT_GT(found, 20);
}

TEST(AStarTest, WithoutASourceEveryCellIsReadAsItIs) {
  // Byte 1 of a cell belongs to a route finder's source; a search without one reads the cell
  // whatever it holds.
  Grid grid(5, 1, 2);
  for (std::uint32_t& cell : grid.cells) cell |= 0x3700;
  CAStar search(grid.width, grid.height, grid.cells.data());
  ASSERT_TRUE(search.FindPath(0, 0, 4, 0, 512));
  EXPECT_EQ(search.GetFoundNode()->g, 4 * 512);
}

TEST(AStarTest, NodesOutsideTheGridAreFatal) {
  Grid grid(2, 3, 2);
  CAStar search(grid.width, grid.height, grid.cells.data());
  EXPECT_FATAL(search.GetNode(-1, 0), "x>=0");
  EXPECT_FATAL(search.GetNode(2, 0), "x<ASTHE_WIDTH");
  EXPECT_FATAL(search.GetNode(0, -1), "y>=0");
  EXPECT_FATAL(search.GetNode(0, 3), "y<ASTHE_HEIGHT");
  EXPECT_FATAL(search.FindPath(0, 0, 0, 3), "y<ASTHE_HEIGHT");
}

}  // namespace
