// Route searches across a map of mixed terrain with woods, walls and walled buildings, by the
// game's path finder and, on the same grid with the same step costs and the same heuristic, by
// Boost Graph's astar_search. The argument is the map's side (64, 128, 256). Both report routes
// per second; before timing, every route's total is checked against a plain Dijkstra search over
// the same steps (a shortest route has one total, whichever search finds it).
#include "world/routes/AStar.h"
#include "world/routes/RouteFinder.h"
#include "world/units/WorldMath.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <utility>
#include <vector>

namespace {

constexpr int kRoutes = 64;

constexpr std::int32_t kDirX[8] = {0, 0, 1, -1, 1, 1, -1, -1};
constexpr std::int32_t kDirY[8] = {-1, 1, 0, 0, 1, -1, 1, -1};

// A fixed generator, so every run searches the same map.
struct Lcg {
  std::uint32_t seed;
  std::uint32_t Next() {
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFFu;
  }
};

struct Scene {
  std::int32_t side = 0;
  std::vector<std::uint32_t> cells;
  std::vector<std::pair<std::int32_t, std::int32_t>> starts;
  std::vector<std::pair<std::int32_t, std::int32_t>> goals;
  std::vector<std::int32_t> totals;
};

// The side of the map being searched (each benchmark sets it before it builds or searches).
std::int32_t gSide = 256;
std::size_t Cells() { return static_cast<std::size_t>(gSide) * static_cast<std::size_t>(gSide); }

std::size_t Index(std::int32_t x, std::int32_t y) { return static_cast<std::size_t>(y) * gSide + static_cast<std::size_t>(x); }

std::vector<std::uint32_t> BuildMap() {
  Lcg rng{12345};
  std::vector<std::uint32_t> cells(Cells());
  // Open ground, fields, rough, roads and woods in patches of 8 x 8 tiles.
  static const std::uint32_t kTerrain[] = {4, 4, 4, 6, 2, 8, 10, 24};
  const std::int32_t patches = gSide / 8;
  std::vector<std::uint32_t> patch(static_cast<std::size_t>(patches * patches));
  for (std::uint32_t& p : patch) p = kTerrain[rng.Next() % 8];
  for (std::int32_t y = 0; y < gSide; ++y) {
    for (std::int32_t x = 0; x < gSide; ++x) {
      std::uint32_t cost = patch[static_cast<std::size_t>((y / 8) * patches + x / 8)];
      if (rng.Next() % 16 == 0) cost += 2;
      cells[Index(x, y)] = cost << 16;
    }
  }
  // Blocked tiles: long walls with gaps, and scattered single obstacles; as many to the tile
  // on every size.
  const int area = gSide * gSide / 1024;  // 64 on the largest map
  for (int wall = 0; wall < 40 * area / 64; ++wall) {
    std::int32_t x = static_cast<std::int32_t>(rng.Next() % gSide);
    std::int32_t y = static_cast<std::int32_t>(rng.Next() % gSide);
    bool horizontal = rng.Next() & 1;
    std::int32_t length = (20 + static_cast<std::int32_t>(rng.Next() % 60)) * gSide / 256;
    for (std::int32_t i = 0; i < length; ++i) {
      std::int32_t wx = horizontal ? x + i : x, wy = horizontal ? y : y + i;
      if (wx >= gSide || wy >= gSide || i % 17 == 16) continue;
      cells[Index(wx, wy)] |= COST_BLOCKED;
    }
  }
  for (int i = 0; i < 2500 * area / 64; ++i) cells[Index(static_cast<std::int32_t>(rng.Next() % gSide), static_cast<std::int32_t>(rng.Next() % gSide))] |= COST_BLOCKED;
  // Buildings: 4 x 4 blocks whose outer tiles carry wall edges, with a door on one side.
  for (int b = 0; b < 120 * area / 64; ++b) {
    std::int32_t bx = 2 + static_cast<std::int32_t>(rng.Next() % (gSide - 8));
    std::int32_t by = 2 + static_cast<std::int32_t>(rng.Next() % (gSide - 8));
    for (std::int32_t y = by; y < by + 4; ++y) {
      for (std::int32_t x = bx; x < bx + 4; ++x) {
        std::uint32_t edges = (y == by ? 1 : 0) | (x == bx + 3 ? 2 : 0) | (y == by + 3 ? 4 : 0) | (x == bx ? 8 : 0);
        if (y == by + 3 && x == bx + 1) edges &= ~4u;   // the door
        cells[Index(x, y)] |= edges;
      }
    }
  }
  return cells;
}

// The least total of any route between two tiles, by Dijkstra over the steps the search allows.
std::int32_t ShortestTotal(CAStar& costs, std::pair<std::int32_t, std::int32_t> from, std::pair<std::int32_t, std::int32_t> to) {
  std::vector<std::uint64_t> best(Cells(), UINT64_MAX);
  using TEntry = std::pair<std::uint64_t, std::size_t>;
  std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> open;
  best[Index(from.first, from.second)] = 0;
  open.push({0, Index(from.first, from.second)});
  while (!open.empty()) {
    auto [total, cell] = open.top();
    open.pop();
    if (total != best[cell]) continue;
    std::int32_t x = static_cast<std::int32_t>(cell % static_cast<std::size_t>(gSide));
    std::int32_t y = static_cast<std::int32_t>(cell / static_cast<std::size_t>(gSide));
    if (x == to.first && y == to.second) return static_cast<std::int32_t>(total);
    for (int d = 0; d < 8; ++d) {
      std::int32_t nx = x + kDirX[d], ny = y + kDirY[d];
      std::uint32_t cost;
      if (nx < 0 || ny < 0 || nx >= gSide || ny >= gSide) continue;
      if (!costs.SearchStepCost(costs.GetNode(x, y), kDirX[d], kDirY[d], cost)) continue;
      std::size_t next = Index(nx, ny);
      if (total + cost < best[next]) {
        best[next] = total + cost;
        open.push({best[next], next});
      }
    }
  }
  return -1;
}

// One scene per map side, its routes between tiles the search can join, each total checked
// against Dijkstra's.
const Scene& GetScene(std::int32_t side) {
  static std::map<std::int32_t, Scene> scenes;
  gSide = side;
  auto known = scenes.find(side);
  if (known != scenes.end()) return known->second;
  Scene& s = scenes[side];
  s.side = side;
  s.cells = BuildMap();
  CAStar search(gSide, gSide, s.cells.data());
  Lcg rng{777};
  const std::int32_t apart = 60 * gSide / 256;  // routes of some length
  while (static_cast<int>(s.starts.size()) < kRoutes) {
    std::int32_t x0 = static_cast<std::int32_t>(rng.Next() % static_cast<std::uint32_t>(gSide));
    std::int32_t y0 = static_cast<std::int32_t>(rng.Next() % static_cast<std::uint32_t>(gSide));
    std::int32_t x1 = static_cast<std::int32_t>(rng.Next() % static_cast<std::uint32_t>(gSide));
    std::int32_t y1 = static_cast<std::int32_t>(rng.Next() % static_cast<std::uint32_t>(gSide));
    std::int32_t dx = x1 - x0, dy = y1 - y0;
    if (dx * dx + dy * dy < apart * apart) continue;
    if ((s.cells[Index(x0, y0)] | s.cells[Index(x1, y1)]) & COST_BLOCKED) continue;
    if (!search.FindPath(x0, y0, x1, y1)) continue;
    s.starts.push_back({x0, y0});
    s.goals.push_back({x1, y1});
    s.totals.push_back(search.GetFoundNode()->g);
  }
  return s;
}

bool TotalsAreShortest(const Scene& scene) {
  CAStar costs(gSide, gSide, scene.cells.data());
  for (int i = 0; i < kRoutes; ++i) {
    if (ShortestTotal(costs, scene.starts[i], scene.goals[i]) != scene.totals[static_cast<std::size_t>(i)]) return false;
  }
  return true;
}

void BM_RouteAStar(benchmark::State& state) {
  const Scene& scene = GetScene(static_cast<std::int32_t>(state.range(0)));
  if (!BenchCheck(state, TotalsAreShortest(scene), "route totals")) return;
  CAStar search(gSide, gSide, scene.cells.data());
  std::int64_t routes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRoutes; ++i) {
      bool found = search.FindPath(scene.starts[i].first, scene.starts[i].second, scene.goals[i].first, scene.goals[i].second);
      benchmark::DoNotOptimize(found);
    }
    routes += kRoutes;
  }
  state.SetItemsProcessed(routes);
  state.counters["routes/s"] = benchmark::Counter(static_cast<double>(routes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RouteAStar)->Arg(64)->Arg(128)->Arg(256)->ArgName("map")->Unit(benchmark::kMillisecond);

// The same grid as a Boost graph: one edge per step the game's search allows, weighted with
// the search's step cost.
using TEdgeWeight = std::int32_t;
struct TEdgeProps {
  TEdgeWeight weight;
};
using TGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, TEdgeProps>;
using TVertex = boost::graph_traits<TGraph>::vertex_descriptor;

struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
 public:
  explicit GoalVisitor(TVertex goal) : mGoal(goal) {}
  void examine_vertex(TVertex v, const TGraph&) const {
    if (v == mGoal) throw FoundGoal{};
  }

 private:
  TVertex mGoal;
};

// The game's heuristic: the straight distance in 256ths of a tile.
class GridHeuristic : public boost::astar_heuristic<TGraph, TEdgeWeight> {
 public:
  explicit GridHeuristic(TVertex goal)
      : mSide(static_cast<TVertex>(gSide)),
        mGoalX(static_cast<std::int32_t>(goal % mSide)),
        mGoalY(static_cast<std::int32_t>(goal / mSide)) {}
  TEdgeWeight operator()(TVertex v) const {
    std::uint32_t ax = static_cast<std::uint32_t>(256 * (static_cast<std::int32_t>(v % mSide) - mGoalX));
    std::uint32_t ay = static_cast<std::uint32_t>(256 * (static_cast<std::int32_t>(v / mSide) - mGoalY));
    return static_cast<TEdgeWeight>(IntSqrt(ax * ax + ay * ay));
  }

 private:
  TVertex mSide;
  std::int32_t mGoalX;
  std::int32_t mGoalY;
};

TGraph BuildGraph(const Scene& scene) {
  CAStar costs(gSide, gSide, scene.cells.data());
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  std::vector<TEdgeProps> weights;
  for (std::int32_t y = 0; y < gSide; ++y) {
    for (std::int32_t x = 0; x < gSide; ++x) {
      for (int d = 0; d < 8; ++d) {
        std::int32_t nx = x + kDirX[d], ny = y + kDirY[d];
        if (nx < 0 || ny < 0 || nx >= gSide || ny >= gSide) continue;
        std::uint32_t cost;
        if (!costs.SearchStepCost(costs.GetNode(x, y), kDirX[d], kDirY[d], cost)) continue;
        edges.push_back({Index(x, y), Index(nx, ny)});
        weights.push_back({static_cast<TEdgeWeight>(cost)});
      }
    }
  }
  return TGraph(boost::edges_are_sorted, edges.begin(), edges.end(), weights.begin(), Cells());
}

void BM_RouteBoostAStar(benchmark::State& state) {
  const Scene& scene = GetScene(static_cast<std::int32_t>(state.range(0)));
  if (!BenchCheck(state, TotalsAreShortest(scene), "route totals")) return;
  TGraph graph = BuildGraph(scene);
  std::vector<TVertex> predecessor(Cells());
  std::vector<TEdgeWeight> distance(Cells());
  std::vector<TEdgeWeight> rank(Cells());
  std::vector<boost::default_color_type> colour(Cells());
  auto index = boost::get(boost::vertex_index, graph);
  auto weight = boost::get(&TEdgeProps::weight, graph);

  auto search = [&](int i) {
    TVertex start = Index(scene.starts[i].first, scene.starts[i].second);
    TVertex goal = Index(scene.goals[i].first, scene.goals[i].second);
    try {
      boost::astar_search(graph, start, GridHeuristic(goal),
                          boost::weight_map(weight)
                              .predecessor_map(boost::make_iterator_property_map(predecessor.begin(), index))
                              .distance_map(boost::make_iterator_property_map(distance.begin(), index))
                              .rank_map(boost::make_iterator_property_map(rank.begin(), index))
                              .color_map(boost::make_iterator_property_map(colour.begin(), index))
                              .visitor(GoalVisitor(goal)));
    } catch (const FoundGoal&) {
      return distance[goal];
    }
    return TEdgeWeight{-1};
  };

  bool same = true;
  for (int i = 0; i < kRoutes; ++i) same = same && search(i) == scene.totals[static_cast<std::size_t>(i)];
  if (!BenchCheck(state, same, "Boost's route totals")) return;
  std::int64_t routes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRoutes; ++i) benchmark::DoNotOptimize(search(i));
    routes += kRoutes;
  }
  state.SetItemsProcessed(routes);
  state.counters["routes/s"] = benchmark::Counter(static_cast<double>(routes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RouteBoostAStar)->Arg(64)->Arg(128)->Arg(256)->ArgName("map")->Unit(benchmark::kMillisecond);

BENCH_RATIO("route A* / Boost astar_search", "BM_RouteAStar", "BM_RouteBoostAStar");

}  // namespace
