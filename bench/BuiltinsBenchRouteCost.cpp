// GetRouteCost from a .BSF loop on a 256 x 256 map: 64 routes priced by one script FUNCTION,
// one built-in call each, against the same 64 routes priced by calling the route search
// directly from C++. The ratio line prints what the script and the built-in add to a search;
// both are dominated by the search itself. Before timing, the script's sum of the 64 costs is
// checked against the direct searches' sum. A third prices routes into houses walled all round;
// two more time the computer's stand check, asked the way it is asked and with the cost kept.
//   build/bench/bench_builtins --benchmark_filter=RouteCost
#include "BattleBenchField.h"
#include "BenchMain.h"

#include "battle/BattleDisplay.h"
#include "builtins/BattleScriptHandler.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "tools/support/NullBattleSeams.h"
#include "ui/manager/UIManager.h"
#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/routes/AStar.h"
#include "world/units/SideArena.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t kSide = 256;
constexpr std::int32_t kRoutes = 64;

// The routes go from unit 0's tile to the targets in work array 0 (x) and 1 (y).
const char* const kScript = R"(
FUNCTION PriceRoutes(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i++)
  {
    total = total + GetRouteCost(0, GetArray(i, 0), GetArray(i, 1))
  }
  RETURN total
}
)";

// A battle screen over null seams with the shipped terrain and squads, a 256 x 256 map of
// mixed ground and one walking unit in its middle.
class CFixture {
 public:
  CFixture() : mManager(CUIContext{}) {
    benchfield::Arena();
    std::string table = std::string(SALIENT_BENCH_SOURCE_DIR) + "/data/" + BATTLE_SCRIPT_TABLE_FILE;
    auto handler = std::make_unique<CBattleScriptHandler>(table.c_str());
    builtins = handler.get();

    SetUIManager(&mManager);
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, mNulls.Seams(), mScripts,
                                std::move(handler));
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    auto map = std::make_unique<CBattleMap>();
    map->ResizeMap(kSide, kSide, 0, 0, nullptr, false, 0);
    // Patches of every terrain but water, eight tiles across.
    std::uint32_t dry = gTerrain.rowCount;
    for (std::int32_t y = 0; y < kSide; ++y)
      for (std::int32_t x = 0; x < kSide; ++x) {
        MapTile& tile = map->GetTile(x, y);
        std::uint32_t terrain = static_cast<std::uint32_t>((x / 8) * 7 + (y / 8) * 3) % dry;
        if (IsTerrainWater(static_cast<std::int32_t>(terrain))) terrain = 0;
        tile.terrain = tile.undamagedTerrain = static_cast<std::uint8_t>(terrain);
      }
    battle->SetMap(std::move(map));
    battle->CreateCombat();

    CSide& side = battle->GetSide(0);
    side.mUnitCount = 1;
    unit = &side.mUnits[0];
    unit->mSquadTemplate = 0;
    unit->mManCount = 1;
    unit->SetSquadDef(esaSeasonalMultiplier, 150);
    unit->SetTile(kSide / 2, kSide / 2);

    // Targets spread over the play area, the same every run.
    std::uint32_t seed = 4321;
    for (std::int32_t i = 0; i < kRoutes; ++i) {
      seed = seed * 214013u + 2531011u;
      targets[i][0] = MAP_BORDER + static_cast<std::int32_t>((seed >> 16) % (kSide - 2 * MAP_BORDER));
      seed = seed * 214013u + 2531011u;
      targets[i][1] = MAP_BORDER + static_cast<std::int32_t>((seed >> 16) % (kSide - 2 * MAP_BORDER));
      builtins->mWorkArrays[0][i] = targets[i][0];
      builtins->mWorkArrays[1][i] = targets[i][1];
    }
    mCompiled = std::make_unique<CCScript>("BENCH.BSF", kScript, builtins, nullptr);
    script = std::make_unique<CScriptInstance>(mCompiled.get(), 1);
  }
  ~CFixture() {
    battle->CloseBattle();
    SetUIManager(nullptr);
  }

  // The 64 routes priced straight through the route search, as GetRouteCost prices them.
  std::int32_t PriceDirectly() {
    CCombat& combat = *battle->GetCombat();
    std::int32_t total = 0;
    for (const auto& target : targets) {
      std::int32_t cost = combat.SetRoute(*unit, target[0], target[1], false, true, -1, OCCUPANCY_BLOCK, false, 255);
      total += cost < 0 ? -1 : cost;
    }
    return total;
  }

  CBattleDisplay* battle = nullptr;
  CBattleScriptHandler* builtins = nullptr;
  CUnit* unit = nullptr;
  std::unique_ptr<CScriptInstance> script;
  std::int32_t targets[kRoutes][2] = {};

 private:
  CNullBattleSeams mNulls;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
  std::unique_ptr<CCScript> mCompiled;
};

// Each benchmark sets its battle up afresh: the battle screen, its context, the UI manager,
// the side arena and the terrain types are the program's globals, which the other benchmarks'
// battles replace.
void BM_RouteCostFromScript(benchmark::State& state) {
  CFixture f;
  std::int32_t params = 0;
  std::int32_t index = f.script->FindFunction("PriceRoutes", params);
  std::int32_t n = kRoutes;
  std::int32_t expected = f.PriceDirectly();
  if (!BenchCheck(state, expected > 0 && f.script->CallFunction(index, &n, 1) == expected, "the script's sum of costs"))
    return;
  for (auto _ : state) benchmark::DoNotOptimize(f.script->CallFunction(index, &n, 1));
  state.SetItemsProcessed(state.iterations() * kRoutes);
}

void BM_RouteCostDirect(benchmark::State& state) {
  CFixture f;
  if (!BenchCheck(state, f.PriceDirectly() > 0, "routes found")) return;
  for (auto _ : state) benchmark::DoNotOptimize(f.PriceDirectly());
  state.SetItemsProcessed(state.iterations() * kRoutes);
}

// The same 64 targets each walled in all round, a house of one room: no route leads in. The
// search alone learns that only after walking all the ground the unit can reach, here the whole
// map; the route search first looks whether the goal lies in a small closed pocket. Before
// timing, every route must be refused, and the search on its own must find none either.
void BM_RouteCostIntoWalledHouses(benchmark::State& state) {
  CFixture f;
  for (const auto& target : f.targets) f.battle->GetMap()->GetTile(target[0], target[1]).mark = 0xF0;
  CCombat& combat = *f.battle->GetCombat();
  bool noneFound = true;
  for (const auto& target : f.targets) {
    combat.BuildCostMap(*f.unit, target, -1, OCCUPANCY_BLOCK, false);
    noneFound = noneFound && !combat.GetPathFinder()->FindPath(f.unit->mTileX, f.unit->mTileY, target[0], target[1]);
  }
  if (!BenchCheck(state, noneFound && f.PriceDirectly() == -kRoutes, "every house refused, as the search alone finds"))
    return;
  for (auto _ : state) benchmark::DoNotOptimize(f.PriceDirectly());
  state.SetItemsProcessed(state.iterations() * kRoutes);
}

// The computer's stand check: whether a route leads to a tile at all, asked as
// `IF (GetRouteCost(...) < 0)` with units only costing more, for 64 tiles spread over the map,
// every third a house walled all round. The same FUNCTION keeping the cost in a variable first
// runs every search; tested straight, the walls answer and only the last route, owed to the
// check route when the FUNCTION returns, is searched. Before timing, both counts of closed tiles
// must equal the searches' own count.
const char* const kStandScript = R"(
FUNCTION CountClosed(N)
{
  INT i
  INT closed
  FOR (i = 0; i < N; i++)
  {
    IF (GetRouteCost(0, 16 + ((i * 37) % 224), 16 + ((i * 53) % 224), 0, 1) < 0)
    {
      closed = closed + 1
    }
  }
  RETURN closed
}
FUNCTION CountClosedKeepingCosts(N)
{
  INT i
  INT closed
  INT cost
  FOR (i = 0; i < N; i++)
  {
    cost = GetRouteCost(0, 16 + ((i * 37) % 224), 16 + ((i * 53) % 224), 0, 1)
    IF (cost < 0)
    {
      closed = closed + 1
    }
  }
  RETURN closed
}
)";

void StandChecks(benchmark::State& state, const char* function) {
  CFixture f;
  CCombat& combat = *f.battle->GetCombat();
  std::int32_t closed = 0;
  for (std::int32_t i = 0; i < kRoutes; ++i) {
    const std::int32_t x = 16 + (i * 37) % 224, y = 16 + (i * 53) % 224;
    if (i % 3 == 1) f.battle->GetMap()->GetTile(x, y).mark = 0xF0;
    closed += combat.SetRoute(*f.unit, x, y, false, true, -1, OCCUPANCY_AVOID, false, 255) < 0 ? 1 : 0;
  }
  CCScript compiled("STAND.BSF", kStandScript, f.builtins, nullptr);
  CScriptInstance script(&compiled, 2);
  std::int32_t params = 0;
  const std::int32_t index = script.FindFunction(function, params);
  std::int32_t n = kRoutes;
  if (!BenchCheck(state, closed == kRoutes / 3 && script.CallFunction(index, &n, 1) == closed,
                  "the closed tiles counted as the searches count them")) {
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(script.CallFunction(index, &n, 1));
  state.SetItemsProcessed(state.iterations() * kRoutes);
}

void BM_RouteStandChecks(benchmark::State& state) { StandChecks(state, "CountClosed"); }
void BM_RouteStandChecksKeepingCosts(benchmark::State& state) { StandChecks(state, "CountClosedKeepingCosts"); }

}  // namespace

BENCHMARK(BM_RouteStandChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteStandChecksKeepingCosts)->Unit(benchmark::kMillisecond);
BENCH_RATIO("64 stand checks on 256 x 256: GetRouteCost(...) < 0 / the same with the cost kept",
            "BM_RouteStandChecks", "BM_RouteStandChecksKeepingCosts");
BENCHMARK(BM_RouteCostIntoWalledHouses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteCostFromScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteCostDirect)->Unit(benchmark::kMillisecond);
BENCH_RATIO("64 route costs on 256 x 256: GetRouteCost from a script / the search called directly",
            "BM_RouteCostFromScript", "BM_RouteCostDirect");
