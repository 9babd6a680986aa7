#include "world/routes/RouteFinder.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/routes/AStar.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"
#include "world/units/Unit.h"

#include <algorithm>

namespace {

// The largest pocket of tiles a goal is looked for in before a search runs.
constexpr std::uint32_t kWalledOffLimit = 64;

// The cells of one row a fill works out at once.
constexpr std::uint32_t kRun = 16;

// Calls f(i) for each cell of a run of `count`: a whole run, almost every one, as a loop of
// fixed length, which the compiler turns into a few vector steps.
template <typename F>
__attribute__((always_inline)) inline void ForRun(std::uint32_t count, F&& f) {
  if (count == kRun) {
    for (std::uint32_t i = 0; i < kRun; ++i) f(i);
  } else {
    for (std::uint32_t i = 0; i < count; ++i) f(i);
  }
}

}  // namespace

CRouteFinder::CRouteFinder() = default;
CRouteFinder::~CRouteFinder() = default;

// What a unit on the tile at (x, y) adds to its cell's flags: out of the way of the run, as
// most tiles hold none.
std::uint32_t CRouteFinder::OccupantFlags(const MapTile& tile, std::uint32_t x, std::uint32_t y) const {
  const TCostBuild& build = mBuild;
  const CUnit* occupant = tile.unit;
  const auto sx = static_cast<std::int32_t>(x), sy = static_cast<std::int32_t>(y);
  if (build.checkTarget && sx == build.targetX && sy == build.targetY) return 0;
  if (sx == build.unitX && sy == build.unitY) return 0;
  switch (build.occupancy) {
    case OCCUPANCY_BLOCK:
      // A unit the side cannot see does not stop the plan; the move finds it.
      return occupant->mForceVisible || ((tile.sight >> build.sightShift) & 0xFF) == 1 ? COST_BLOCKED : 0;
    case OCCUPANCY_AVOID:
      return COST_COSTLIER;
    case OCCUPANCY_OWN_TEAM:
      return occupant->mSide == build.side && occupant->mTeam == build.team ? COST_COSTLIER : COST_BLOCKED;
    default:
      return 0;
  }
}

// Inline in the loops that work out many cells. The build's fields are read once a run, not
// once a cell: the stores into `out` could otherwise change them as far as the compiler knows.
__attribute__((always_inline)) inline void CRouteFinder::CostRun(std::uint32_t first, std::uint32_t count,
                                                                 std::uint32_t* __restrict out) const {
  const TCostBuild& build = mBuild;
  const auto w = static_cast<std::uint32_t>(mCostWidth);
  const std::uint32_t y = first / w;
  const std::uint32_t x0 = first - y * w;
  // The band outside play is closed to a unit that stands in play: a tile lies in it when,
  // counted from the band's inner edge, a coordinate is below 0 or past play (a map too small
  // for play is all band). The run's cells from `open` to `shut` are the ones out of it.
  std::uint32_t open = 0, shut = count;
  if (build.inPlay) {
    const auto border = static_cast<std::uint32_t>(MAP_BORDER);
    const auto playWidth = static_cast<std::uint32_t>(std::max(mCostWidth - 2 * MAP_BORDER, 0));
    const auto playHeight = static_cast<std::uint32_t>(std::max(mCostHeight - 2 * MAP_BORDER, 0));
    if (y - border >= playHeight) {
      shut = 0;
    } else {
      open = std::min(x0 < border ? border - x0 : 0, count);
      shut = std::max(std::min(x0 < border + playWidth ? border + playWidth - x0 : 0, count), open);
    }
  }
  for (std::uint32_t i = 0; i < open; ++i) out[i] = COST_BLOCKED;
  for (std::uint32_t i = shut; i < count; ++i) out[i] = COST_BLOCKED;
  const MapTile* const tiles = build.tiles + first;
  const std::uint64_t* const rowCost = build.rowCost;
  const bool useThreat = build.useThreat, flat = build.flat;
  const std::size_t threat = useThreat ? static_cast<std::size_t>(build.threat) : 0;
  for (std::uint32_t i = open; i < shut; ++i) {
    const MapTile& tile = tiles[i];
    std::uint32_t flags = (tile.mark >> 4) & COST_EDGE_BITS;
    if (tile.unit) [[unlikely]] flags |= OccupantFlags(tile, x0 + i, y);
    // Never below the build's least step, by which searches pass over neighbours unread.
    std::uint64_t cost = rowCost[tile.terrain];
    if (useThreat && tile.terrain < MAX_TERRAIN_ROWS) cost = (cost * tile.threat[threat]) >> 4;
    if (flat) cost = 32;
    // Saturates: a wrapped cost would make the dearest ground the cheapest.
    cost = std::min<std::uint64_t>(cost, 0xFFFF);
    out[i] = flags | static_cast<std::uint32_t>(cost << 16);
  }
}

void CRouteFinder::SizeCostMap(std::int32_t width, std::int32_t height) {
  mCostWidth = width;
  mCostHeight = height;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  mPathFinder.reset();
  std::vector<std::uint32_t>(count, 0).swap(mCostMap);
  // Every cell starts current and 0, as a map no build has filled yet.
  mCellGeneration = 0;
  mMemo.Forget();
  mPathFinder = std::make_unique<CAStar>(width, height, mCostMap.data());
  mPathFinder->SetCellSource(&mCellFiller, &mCellGeneration);
}

void CRouteFinder::BuildCostMap(const CUnit& unit, const std::int32_t* target, std::int32_t threat,
                                std::int32_t occupancy, bool ignoreTarget) {
  if (mCostMapFreeze >= COST_MAP_FROZEN) return;
  KASSERT(mMap != nullptr);
  const CBattleMap& map = *mMap;
  const std::int32_t w = map.GetWidth(), h = map.GetHeight();
  KASSERT(w == mCostWidth && h == mCostHeight);

  TCostBuild& build = mBuild;
  // Rows of the tile grid are whole and in order: cell i reads tile i.
  build.tiles = w > 0 && h > 0 ? &map.GetTile(0, 0) : nullptr;
  build.inPlay = map.IsPlayable(unit.mTileX, unit.mTileY);
  build.checkTarget = ignoreTarget && target;
  build.targetX = target ? target[0] : 0;
  build.targetY = target ? target[1] : 0;
  build.useThreat = threat >= 0 && threat <= 2;
  build.threat = threat;
  build.occupancy = occupancy;
  build.flat = mFlatCosts != 0;
  build.unitX = unit.mTileX;
  build.unitY = unit.mTileY;
  build.side = unit.mSide;
  build.team = unit.mTeam;
  build.sightShift = 8 * static_cast<std::uint32_t>(unit.mSide & 3);

  // What each terrain row costs this unit, worked out once rather than once a tile; rows past
  // the table cost the most and take no threat.
  const std::uint32_t squadType = std::min<std::uint32_t>(unit.GetSquadTemplate().mSquadType, MAX_TERRAIN_SQUAD_TYPES - 1);
  const std::uint64_t seasonal = static_cast<std::uint32_t>(std::max(unit.GetSquadDef(esaSeasonalMultiplier), 0));
  for (std::uint32_t t = 0; t < 256; ++t) {
    build.rowCost[t] = 0xFFFF;
    if (t >= MAX_TERRAIN_ROWS) continue;
    const TTerrainType& row = gTerrain.rows[t];
    build.rowCost[t] = row.moveCost[squadType];
    if (row.seasonal) build.rowCost[t] = build.rowCost[t] * seasonal / 100;
  }
  // A cell costs its row's figure or more (costlier doubles it), less only under threat, which
  // may scale it to 0, or on flat ground.
  std::uint64_t cheapest = build.flat ? 32 : build.useThreat ? 0 : *std::min_element(build.rowCost, build.rowCost + 256);
  build.leastStep = static_cast<std::uint32_t>(std::min<std::uint64_t>(cheapest, 0xFFFF) * 256);

  // Once in 255 builds the generation wraps: no cell may then still carry the new one.
  if (++mCellGeneration == 0) {
    for (std::uint32_t& cell : mCostMap) cell &= ~COST_GENERATION_BITS;
    mCellGeneration = 1;
  }
  if (mCostMapFreeze == COST_MAP_FREEZE_NEXT) {
    const std::uint32_t current = static_cast<std::uint32_t>(mCellGeneration) << 8;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
    for (std::int32_t y = 0; y < h; ++y) {
      const auto first = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(w);
      CostRun(first, static_cast<std::uint32_t>(w), row.data());
      for (std::int32_t x = 0; x < w; ++x) mCostMap[first + static_cast<std::uint32_t>(x)] = row[static_cast<std::size_t>(x)] | current;
    }
    mCostMapFreeze = COST_MAP_FROZEN;
  }
}

// A search reads its cells in a blob around the unit, and the time of a fill goes in fetching
// the tile from memory: so a fill works out the whole run of 16 cells of its row that the
// cell lies in, reading their tiles in order. A cell filled before a search reads it holds
// what it would hold then, as the map does not change between a build and its searches.
void CRouteFinder::FillCostCell(std::uint32_t index) {
  const auto w = static_cast<std::uint32_t>(mCostWidth);
  const std::uint32_t y = index / w;
  const std::uint32_t rowStart = y * w;
  const std::uint32_t x0 = (index - rowStart) & ~(kRun - 1);
  const std::uint32_t x1 = std::min(x0 + kRun, w);
  const std::uint32_t generation = mCellGeneration;
  // Stores into the cells change nothing else the loop reads.
  std::uint32_t* __restrict const cells = mCostMap.data() + rowStart + x0;
  std::uint32_t run[kRun];
  CostRun(rowStart + x0, x1 - x0, run);
  ForRun(x1 - x0, [&](std::uint32_t i) {
    cells[i] = ((cells[i] >> 8) & 0xFF) == generation ? cells[i] : run[i] | generation << 8;
  });
  mMemo.NoteRun(rowStart + x0, cells, x1 - x0);
}

bool CRouteFinder::CellsHold(const CRouteMemo::TSearch& search) const {
  return search.EachRun([&](const CRouteMemo::TRun& run, const std::uint32_t* kept) {
    std::uint32_t now[kRun];
    CostRun(run.first, run.count, now);
    return std::equal(now, now + run.count, kept);
  });
}

void CRouteFinder::LeaveCellsOf(const CRouteMemo::TSearch& search) {
  const std::uint32_t current = static_cast<std::uint32_t>(mCellGeneration) << 8;
  search.EachRun([&](const CRouteMemo::TRun& run, const std::uint32_t* kept) {
    std::uint32_t* __restrict const cells = mCostMap.data() + run.first;
    const std::uint32_t* __restrict const from = kept;
    ForRun(run.count, [&](std::uint32_t i) { cells[i] = from[i] | current; });
    return true;
  });
}

const CRouteMemo::TSearch& CRouteFinder::RunSearch(CRouteMemo::TSearch& search) {
  // A goal walled in (a house's rooms, a closed yard) is told apart in a few tiles; the search
  // would first walk all the ground the unit can reach to find there is no way in.
  const bool found = !mPathFinder->IsWalledOff(search.x0, search.y0, search.x1, search.y1, kWalledOffLimit) &&
                     mPathFinder->FindPath(search.x0, search.y0, search.x1, search.y1, LeastStep());
  mMemo.End(found, *mPathFinder);
  return search;
}

std::uint32_t CRouteFinder::LeastStep() const {
  // A frozen map restored with a kept battle holds cells the last build here did not make.
  return mCostMapFreeze == COST_MAP_LIVE ? mBuild.leastStep : 0;
}

void CRouteFinder::CheckKept(const CRouteMemo::TSearch& kept) {
  const std::vector<std::uint32_t> before = mCostMap;
  LeaveCellsOf(kept);
  const std::vector<std::uint32_t> answered = mCostMap;
  std::copy(before.begin(), before.end(), mCostMap.begin());
  const CRouteMemo::TSearch& ran = RunSearch(mMemo.Begin(kept.x0, kept.y0, kept.x1, kept.y1, false, nullptr));
  bool same = ran.found == kept.found && ran.runs == kept.runs && ran.cells == kept.cells &&
              ran.path.size() == kept.path.size() && mCostMap == answered;
  for (std::size_t i = 0; same && i < ran.path.size(); ++i) {
    const TAStarNode& a = ran.path[i];
    const TAStarNode& b = kept.path[i];
    same = a.f == b.f && a.g == b.g && a.x == b.x && a.y == b.y && a.dx == b.dx && a.dy == b.dy;
  }
  if (!same) {
    KernelFatalErrorF("The route search from %d,%d to %d,%d answered from memory differs from the search itself",
                      kept.x0, kept.y0, kept.x1, kept.y1);
  }
}

const CRouteMemo::TSearch& CRouteFinder::Search(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  // A frozen map's cells were filled before its searches, unseen by the memo; and a search over
  // it leaves its nodes for the flood's reader, so it always runs.
  const bool live = mCostMapFreeze == COST_MAP_LIVE;
  CRouteMemo::TSearch* kept = live ? mMemo.Find(x0, y0, x1, y1) : nullptr;
  if (kept && CellsHold(*kept)) {
    if (sCheckMemo) CheckKept(*kept);
    // The cells come out current, as the search would have left them.
    LeaveCellsOf(*kept);
    return *kept;
  }
  return RunSearch(mMemo.Begin(x0, y0, x1, y1, live, kept));
}
