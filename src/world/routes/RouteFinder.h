#pragma once
// Route costs of the battle: the cost map that the path finder searches for one moving
// unit, and the route lists searches leave their results in.

#include "kernel/containers/KernelArray.h"
#include "world/routes/CostCellSource.h"
#include "world/routes/RouteMemo.h"
#include "world/routes/RouteReach.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAStar;
class CBattleMap;
class CUnit;

// One step of a route: the tile, what stepping onto it costs and the running total.
struct MapTile;

struct TRouteStep {
  std::int32_t x;
  std::int32_t y;
  std::int32_t cost;
  std::uint32_t cumulative;   // bits 0-23 the sum so far; bit 31 on later steps of a reverse move
};
static_assert(sizeof(TRouteStep) == 16);

// Cost map cell: byte 0 flags, bytes 2-3 the tile cost; byte 1 is the route finder's own (which
// build the cell is current for).
inline constexpr std::uint32_t COST_EDGE_BITS = 0x0F;   // 1 toward y - 1, 2 x + 1, 4 y + 1, 8 x - 1
inline constexpr std::uint32_t COST_COSTLIER = 64;
inline constexpr std::uint32_t COST_BLOCKED = 128;
inline constexpr std::uint32_t COST_GENERATION_BITS = 0xFF00;
inline std::uint32_t CostCellFlags(std::uint32_t cell) { return cell & 0xFF; }
inline std::uint32_t CostCellCost(std::uint32_t cell) { return cell >> 16; }

// How other units on the way count when a route is planned.
enum : std::int32_t {
  OCCUPANCY_BLOCK,       // units the side can see block
  OCCUPANCY_AVOID,       // units make a tile costlier
  OCCUPANCY_IGNORE,      // units are not there
  OCCUPANCY_OWN_TEAM,    // only the own team's units may be passed, at a higher cost
};

// Cost-map freeze: the move-range display prices many searches over one build.
enum : std::int32_t { COST_MAP_LIVE, COST_MAP_FREEZE_NEXT, COST_MAP_FROZEN };

// The result of a route search that found nothing (bit 31, cost 0).
inline constexpr std::int32_t ROUTE_NOT_FOUND = INT32_MIN;
inline constexpr std::uint32_t ROUTE_REVERSE_BIT = 0x80000000u;
inline constexpr std::uint32_t ROUTE_CUMULATIVE_MASK = 0x00FFFFFFu;

class CRouteFinder {
 public:
  CRouteFinder();
  ~CRouteFinder();
  CRouteFinder(const CRouteFinder&) = delete;
  CRouteFinder& operator=(const CRouteFinder&) = delete;

  // Sizes the cost map (every cell 0) and the path finder that searches it.
  void SizeCostMap(std::int32_t width, std::int32_t height);

  // Sets the cost map up for one unit. target is a tile or null; threat is 0..2 or -1. Its
  // cells are worked out as searches (or GetCostCell) first read them, from the map as it is
  // then: the map must not change before the map's searches are done. A build that freezes
  // the map fills every cell at once, as the searches of a frozen map may come later.
  void BuildCostMap(const CUnit& unit, const std::int32_t* target, std::int32_t threat, std::int32_t occupancy,
                    bool ignoreTarget);

  std::uint32_t GetCostCell(std::int32_t x, std::int32_t y) {
    const std::size_t index = static_cast<std::size_t>(y) * mCostWidth + static_cast<std::size_t>(x);
    if (((mCostMap[index] >> 8) & 0xFF) != mCellGeneration) FillCostCell(static_cast<std::uint32_t>(index));
    return mCostMap[index] & ~COST_GENERATION_BITS;
  }

  // Finds the unit's route to (x, y) over a cost map built for it and returns its total:
  // ROUTE_NOT_FOUND when there is none, 0 when the unit may not move or stands on the
  // target. A cost-only query leaves the route in the query list; otherwise it goes to the
  // route list and to the unit, whose move starts.
  std::int32_t SetRoute(CUnit& unit, std::int32_t x, std::int32_t y, bool reverse, bool costOnly, std::int32_t threat,
                        std::int32_t occupancy, bool ignoreTarget, std::uint8_t reactMode);
  // Sets the part of the route to (x, y) that the cost limit affords and returns its cost,
  // or -1 when no step can be afforded or there is no route. With a threat map and a
  // minimum step count the route stops short of a step into markedly higher threat.
  std::int32_t SetRouteWithCost(CUnit& unit, std::int32_t x, std::int32_t y, std::int32_t limit, std::int32_t occupancy,
                                std::int32_t threat, bool reverse, std::int32_t minSteps);
  // Bit 31 when any single step of the query list costs at least the unit's base AP.
  std::int32_t TestQueryStepCosts(const CUnit& unit) const;
  // What a cost-only SetRoute(unit, x, y) under `occupancy` (no threat, the target's occupant
  // counted) tells of its route: -1 none, 0 one (or the goal is the unit's own tile). Where the
  // walls alone decide, no search runs; the query list is left as the search would leave it,
  // with the route itself owed until SettleQuery works it out.
  std::int32_t RouteSign(CUnit& unit, std::int32_t x, std::int32_t y, std::int32_t occupancy);
  // Works out the route a sign left owed, as the search would have then: called before anything
  // that may read the query list or change what the search reads.
  void SettleQuery();
  bool OwesQuery() const { return mOwed.unit != nullptr; }

  CAStar* GetPathFinder() const { return mPathFinder.get(); }

  // The check route that scripts read: whichever of the two lists a search or a tile line
  // filled last.
  const CKArray<TRouteStep>& GetCheckRoute() {
    SettleQuery();
    return *mCheckRoute;
  }
  void SetCheckRoute(CKArray<TRouteStep>& list) { mCheckRoute = &list; }

  CBattleMap* mMap = nullptr;
  CKArray<TRouteStep> mRouteList{1024, 1024};
  CKArray<TRouteStep> mQueryList{1024, 1024};
  std::int32_t mCostMapFreeze = COST_MAP_LIVE;
  std::vector<std::uint32_t> mCostMap;
  // A cell is current while its byte 1 equals the generation, which every build raises: the
  // map's raw cells mean something only together with it.
  std::uint8_t mCellGeneration = 0;
  std::int32_t mCostWidth = 0;
  std::int32_t mCostHeight = 0;
  // Every tile costs the same while set; whoever sets it clears it again.
  std::uint8_t mFlatCosts = 0;
  std::unique_ptr<CAStar> mPathFinder;
  // The route the battle screen shows: cost-limited searches copy their query into it.
  CKArray<TRouteStep>* mDisplayedRoute = nullptr;
  // Every search answered from memory runs as well and must come out the same, in every
  // route finder of the process (the runner's --check-routes): a fatal report where it does not.
  static inline bool sCheckMemo = false;

 private:
  // What the last build was for: all a cell needs, taken from the unit when the map was built.
  struct TCostBuild {
    const MapTile* tiles = nullptr;   // row by row, the cost map's size
    bool inPlay = false;              // the border band is closed
    bool checkTarget = false;         // the target's occupant does not count
    bool useThreat = false;
    bool flat = false;
    std::int32_t threat = -1;
    std::int32_t occupancy = OCCUPANCY_BLOCK;
    std::int32_t unitX = 0, unitY = 0;
    std::int32_t targetX = 0, targetY = 0;
    std::int32_t side = 0, team = 0;
    std::uint32_t sightShift = 0;
    std::uint32_t leastStep = 0;   // 256 times the cheapest cell the build can make
    std::uint64_t rowCost[256] = {};
  };
  class CCellFiller final : public CCostCellSource {
   public:
    explicit CCellFiller(CRouteFinder& owner) : mOwner(owner) {}
    void FillCostCell(std::uint32_t index) override { mOwner.FillCostCell(index); }

   private:
    CRouteFinder& mOwner;
  };

  std::uint32_t OccupantFlags(const MapTile& tile, std::uint32_t x, std::uint32_t y) const;
  // The cells of `count` tiles of one row from tile `first` (row by row), into `out`, without
  // the route finder's byte.
  void CostRun(std::uint32_t first, std::uint32_t count, std::uint32_t* __restrict out) const;
  void FillCostCell(std::uint32_t index);
  // The search from (x0, y0) to (x1, y1) over the cost map as last built: run, or answered
  // from the memo where every cell the kept search read still holds what it held.
  const CRouteMemo::TSearch& Search(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
  // Whether each cell of the kept search's runs is what the current build makes of it.
  bool CellsHold(const CRouteMemo::TSearch& search) const;
  // The kept search's cells, current, as the search leaves them.
  void LeaveCellsOf(const CRouteMemo::TSearch& search);
  // What FindPath may take for the least step over the cost map as it stands.
  std::uint32_t LeastStep() const;
  // Runs the search Begin handed out and notes its result there.
  const CRouteMemo::TSearch& RunSearch(CRouteMemo::TSearch& search);
  // Runs the search a kept one answers and stops on a fatal report unless both found the same
  // route, read the same runs of cells and leave the same cost map.
  void CheckKept(const CRouteMemo::TSearch& kept);

  // A cost-only search that RouteSign answered without running: its route is still to be put
  // in the query list.
  struct TOwedQuery {
    CUnit* unit = nullptr;
    std::int32_t x = 0, y = 0;
    std::int32_t occupancy = OCCUPANCY_BLOCK;
    std::uint8_t flat = 0;
  };

  CKArray<TRouteStep>* mCheckRoute = &mQueryList;
  TOwedQuery mOwed;
  CRouteReach mReach;
  TCostBuild mBuild;
  CCellFiller mCellFiller{*this};
  CRouteMemo mMemo;
};
