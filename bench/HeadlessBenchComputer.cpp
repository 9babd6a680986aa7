// The computer opponent of data/ (CORE/AI/AI.BSF) at work in the headless runner:
// - the wall time of a whole battle, the computer on both sides, for each scenario of data/;
// - one computer turn of a big battle: N units a side (16, 32, 64; 64 is the largest battle)
//   on a 256 x 256 map built through the map code (woods, fields and a road; teams of eight,
//   every role), from the start of side 0's first turn to its end, team passes, threat maps,
//   routes, fire and moves included, and the computer's thinking in it alone (its hooks,
//   without the battle playing out the orders);
// - the load of the Duel: the battle screen made, the scenario's map, scripts and forces set
//   up and the battle begun, as the runner does before the first tick.
// Before timing, each battle is played twice and must give the same digest and a winner; the
// big turn is played twice and must end in the same places with every side-0 unit ordered.
#include "BenchMain.h"
#include "battle/state/BattleStateAccess.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/maps/MapBuildKit.h"
#include "tools/maps/WorldData.h"

#include "battle/BattleDisplay.h"
#include "data/Tweak.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string DataFolder() { return (fs::path(SALIENT_BENCH_SOURCE_DIR) / "data").string(); }

// A scenario of data/ played computer against computer.
void RunComputerBattle(benchmark::State& state, const char* campaign, const char* scenario, std::int32_t halfTurns) {
  THeadlessOptions options;
  options.dataFolder = DataFolder();
  options.campaign = campaign;
  options.scenario = scenario;
  options.seed = 7;
  options.aiSides = 3;
  options.maxTurns = halfTurns;
  std::string first, again, error;
  const int code = RunHeadlessBattle(options, first, error);
  RunHeadlessBattle(options, again, error);
  if (!BenchCheck(state, code == HEADLESS_EXIT_OK && first == again && first.find("\nwinner ") != std::string::npos,
                  "the computer plays the scenario to a winner with the same digest twice")) {
    return;
  }
  for (auto _ : state) {
    std::string digest;
    benchmark::DoNotOptimize(RunHeadlessBattle(options, digest, error));
  }
}

void BM_ComputerBattleCrossing(benchmark::State& state) {
  RunComputerBattle(state, "CAMPAIGNS/ASTERVALLEY", "CROSSING", 26);
}
BENCHMARK(BM_ComputerBattleCrossing)->Unit(benchmark::kMillisecond);

void BM_ComputerBattleOrchard(benchmark::State& state) {
  RunComputerBattle(state, "CAMPAIGNS/ASTERVALLEY", "ORCHARD", 22);
}
BENCHMARK(BM_ComputerBattleOrchard)->Unit(benchmark::kMillisecond);

void BM_ComputerBattleRidge(benchmark::State& state) { RunComputerBattle(state, "CAMPAIGNS/ASTERVALLEY", "RIDGE", 30); }
BENCHMARK(BM_ComputerBattleRidge)->Unit(benchmark::kMillisecond);

void BM_ComputerBattleDuel(benchmark::State& state) { RunComputerBattle(state, "CAMPAIGNS/SAMPLES", "DUEL", 10); }
BENCHMARK(BM_ComputerBattleDuel)->Unit(benchmark::kMillisecond);

void BM_LoadDuel(benchmark::State& state) {
  THeadlessOptions options;
  options.dataFolder = DataFolder();
  options.campaign = "CAMPAIGNS/SAMPLES";
  options.scenario = "DUEL";
  options.seed = 7;
  options.aiSides = 3;
  auto load = [&options](std::string& error) {
    auto session = std::make_unique<CHeadlessBattle>();
    if (!session->Set(options, error)) return std::unique_ptr<CHeadlessBattle>();
    session->Begin();
    return session;
  };
  std::string error;
  auto first = load(error);
  const bool loaded = first && first->Battle().GetMap() && ScreenState(first->Battle()).mAIScript &&
                      first->Battle().GetSide(0).mUnitCount == 2 && first->Battle().GetSide(1).mUnitCount == 2;
  first.reset();
  if (!BenchCheck(state, loaded, "the Duel loads with its map, its computer and two units a side")) return;
  for (auto _ : state) {
    auto session = load(error);
    benchmark::DoNotOptimize(session.get());
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadDuel)->Unit(benchmark::kMillisecond);

// The big field: 224 playable tiles square, two armies of `units` (at most 64) facing each
// other across it.
class CBigFieldBuilder : public CMapBuildKit {
 public:
  using CMapBuildKit::CMapBuildKit;

  void Build(std::int32_t units) {
    constexpr std::int32_t play = 224;
    Resize(play, "TEMPERATE");
    for (std::int32_t y = 0; y < play + 2 * MAP_BORDER; ++y)
      for (std::int32_t x = 0; x < play + 2 * MAP_BORDER; ++x) Paint("GROUND", x, y);
    for (std::int32_t i = 0; i < 12; ++i) {
      const std::int32_t x = 10 + (i * 37) % 190;
      const std::int32_t y = 60 + (i * 53) % 100;
      PaintRect(i % 2 ? "WOODS" : "FIELDS", x, y, x + 8, y + 6);
    }
    for (std::int32_t x = 0; x < play + 2 * MAP_BORDER; ++x) Way("ROAD", x, MAP_BORDER + 112);
    mMap.RecomputeAllRoads(mStyle);
    mMap.RecomputeAllHillsAndEdges(mStyle);
    static const char* const kSquads[2][8] = {
        {"VR_RIFLES", "VR_RIFLES", "VR_RIFLES", "VR_RIFLES", "VR_MG", "VR_MORTAR", "VR_ATGUN", "VR_COMMAND"},
        {"KS_RIFLES", "KS_RIFLES", "KS_RIFLES", "KS_RIFLES", "KS_MG", "KS_ATROCKET", "KS_RIFLES", "KS_COMMAND"}};
    for (std::uint32_t side = 0; side < 2; ++side) {
      for (std::int32_t i = 0; i < units; ++i) {
        const std::int32_t x = 20 + (i % 16) * 12;
        const std::int32_t y = side == 0 ? 150 + (i / 16) * 3 : 70 - (i / 16) * 3;
        Unit(side, kSquads[side][i % 8], x, y, side == 0 ? 0 : 180, i / 8);
      }
      for (std::uint32_t team = 0; team < 8; ++team) {
        mMap.mAITeams[side][team].a = side == 0 ? 2 : 1;
        mMap.mAITeams[side][team].d[0] = static_cast<std::int32_t>(team);
      }
    }
    for (std::int32_t p = 0; p < 8; ++p) mMap.mAIPoints[p] = {MAP_BORDER + 30 + p * 24, MAP_BORDER + 112};
    mMap.mSideId[0] = gSideArena->FindSide("VALDORA");
    mMap.mSideId[1] = gSideArena->FindSide("KESSIA");
    mMap.BuildTerrainMesh();
  }
};

const char* const kBigScript = R"(INCLUDE "R_COMMON.BSF"
INCLUDE "SCEN_COMMON.BSF"
FUNCTION PRESTARTBATTLE(MODE)
{
  SetUniversalVar("TurnLimit", 10)
  SetUniversalVar("Defender", 1)
}
FUNCTION SETUP_OBJECTIVES()
{
  R_AddObjective(0, 70, 128, 3, 1)
  R_AddObjective(1, 140, 128, 3, 1)
  R_AddObjective(2, 200, 128, 3, 1)
}
FUNCTION BRIEFING_CALLBACK(SIDE)
{
  RETURN 0
}
FUNCTION ACHIEVEMENT_NONE()
{
  RETURN 0
}
)";

// A campaign folder holding the big field with `units` a side and its script, made once a size.
struct TBigCampaign {
  explicit TBigCampaign(std::int32_t units) {
    folder = BenchTempFolder("computer-" + std::to_string(units));
    fs::create_directories(folder / "SCENARIOS");
    const fs::path old = fs::current_path();
    fs::current_path(DataFolder());
    gTweak.Set(TWEAK_HEIGHT_STEP, CTweak::Row(TWEAK_HEIGHT_STEP).mDefault);
    {
      CWorldData world;
      CBattleMap map;
      CBigFieldBuilder(map).Build(units);
      std::FILE* file = std::fopen((folder / "SCENARIOS/BIG.RKM").c_str(), "wb");
      if (file) {
        map.Save(file, false);
        std::fclose(file);
      }
    }
    fs::current_path(old);
    std::ofstream(folder / "SCENARIOS/BIG.BSF") << kBigScript;
  }
  ~TBigCampaign() { fs::remove_all(folder); }
  fs::path folder;
};

const TBigCampaign& BigCampaign(std::int32_t units) {
  static std::map<std::int32_t, std::unique_ptr<TBigCampaign>> made;
  auto& campaign = made[units];
  if (!campaign) campaign = std::make_unique<TBigCampaign>(units);
  return *campaign;
}

// Side 0's first turn on the big field; the tiles of side 0's units at its end.
std::vector<std::int32_t> BigTurn(CHeadlessBattle& session, std::int32_t& orders) {
  CBattleDisplay& battle = session.Battle();
  const std::int32_t start = ScreenState(battle).mHalfTurn;
  orders = 0;
  ScreenState(battle).mTurnOrdersObserver = [&orders](const std::vector<TOrderRecord>& records) {
    orders = static_cast<std::int32_t>(records.size());
  };
  for (std::int32_t frame = 0; frame < 100000 && ScreenState(battle).mHalfTurn == start; ++frame) battle.Update(true, true);
  ScreenState(battle).mTurnOrdersObserver = nullptr;
  std::vector<std::int32_t> tiles;
  const CSide& side = battle.GetSide(0);
  for (std::uint32_t i = 0; i < side.mUnitCount; ++i) tiles.push_back(side.mUnits[i].mTileX * 1000 + side.mUnits[i].mTileY);
  return tiles;
}

THeadlessOptions BigOptions(const TBigCampaign& campaign) {
  THeadlessOptions options;
  options.dataFolder = DataFolder();
  options.campaign = campaign.folder.string();
  options.scenario = "BIG";
  options.seed = 7;
  options.aiSides = 3;
  return options;
}

void BM_ComputerTurnOn256(benchmark::State& state) {
  const auto units = static_cast<std::int32_t>(state.range(0));
  const THeadlessOptions options = BigOptions(BigCampaign(units));
  std::vector<std::int32_t> tiles[2];
  std::int32_t orders[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    CHeadlessBattle session;
    std::string error;
    if (!session.Set(options, error)) break;
    session.Begin();
    tiles[run] = BigTurn(session, orders[run]);
  }
  if (!BenchCheck(state,
                  tiles[0].size() == static_cast<std::size_t>(units) && tiles[0] == tiles[1] && orders[0] == orders[1] &&
                      orders[0] >= units,
                  "the big turn ends alike twice with an order for every unit")) {
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<CHeadlessBattle>();
    std::string error;
    session->Set(options, error);
    session->Begin();
    state.ResumeTiming();
    std::int32_t count = 0;
    benchmark::DoNotOptimize(BigTurn(*session, count));
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.counters["orders"] = orders[0];
}
BENCHMARK(BM_ComputerTurnOn256)->ArgName("units")->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// The computer's own thinking in that turn, without the battle playing out its orders: the
// turn's rebuild, a team pass, the unit list and the first action of every unit; the orders
// asked for are dropped, so every iteration thinks about the same battle.
std::int32_t Think(CBattleDisplay& battle) {
  const TScriptNamedValue side[] = {{"SIDE", 0}, {"TEAM", 0}, {"", 0}};
  battle.CallScriptFunction("AI_REBUILD", ScreenState(battle).mAIScript, side);
  for (std::int32_t team = 0; team < 8; ++team) {
    const TScriptNamedValue values[] = {{"SIDE", 0}, {"TEAM", team}, {"", 0}};
    battle.CallScriptFunction("AI_TEAM", ScreenState(battle).mAIScript, values);
  }
  battle.CallScriptFunction("AI_BUILD_LIST", ScreenState(battle).mAIScript, side);
  const CSide& own = battle.GetSide(0);
  for (std::uint32_t i = 0; i < own.mUnitCount; ++i) {
    const TScriptNamedValue me[] = {{"ME", own.mUnits[i].GetId()}, {"", 0}};
    battle.CallScriptFunction("AI_UNIT", ScreenState(battle).mAIScript, me);
  }
  const auto asked = static_cast<std::int32_t>(ScreenState(battle).mPendingOrders.size());
  ScreenState(battle).mPendingOrders.clear();
  return asked;
}

void BM_ComputerThinkingOn256(benchmark::State& state) {
  const auto units = static_cast<std::int32_t>(state.range(0));
  CHeadlessBattle session;
  std::string error;
  if (!BenchCheck(state, session.Set(BigOptions(BigCampaign(units)), error), "the big field loads")) return;
  session.Begin();
  CBattleDisplay& battle = session.Battle();
  const std::int32_t first = Think(battle);
  if (!BenchCheck(state, first == units && Think(battle) == first, "an order for every unit, the same each time")) return;
  for (auto _ : state) benchmark::DoNotOptimize(Think(battle));
}
BENCHMARK(BM_ComputerThinkingOn256)->ArgName("units")->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
