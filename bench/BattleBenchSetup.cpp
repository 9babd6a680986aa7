// Setting a battle up headless over the sample scenario map (76 x 76 playable tiles), with the
// fixture scripts of tests/battle/fixtures/campaign; and running one checked move order through
// the executor, seeds, replay record and all.
#include "BenchMain.h"
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "script/ScriptManager.h"
#include "tools/support/NullBattleSeams.h"
#include "tools/maps/SampleMap.h"
#include "tools/maps/WorldData.h"
#include "ui/manager/UIManager.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The fixture scripts' one built-in: Rand() draws from the battle's synchronised generator.
class CRandOnly : public CScriptFunctionHandler {
 public:
  std::int32_t CallFunction(std::int32_t, const std::int32_t*, std::int32_t, CScriptInstance*) override {
    CCombat* combat = GetBattleContext().combat;
    // The mask keeps the low 16 bits, so a script gets 0 to 65535 and never a negative number: a
    // draw of 0x12345 comes back as 0x2345. Without a combat there is nothing to draw from and the
    // answer is 0.
    return combat ? static_cast<std::int32_t>(combat->Random() & 0xFFFF) : 0;
  }
  // CallFunction ignores the index it is given, so a second name here would need a dispatch there.
  // On -1 the two parameter counts are left as they came in.
  std::int32_t FindFunction(const char* name, std::int32_t& minParams, std::int32_t& maxParams) override {
    if (std::string(name) != "Rand") return -1;
    minParams = maxParams = 0;
    return 0;
  }
};

// BM_InitBattle seeds its reference combat with the same 4242; the two numbers must change
// together.
class CFixedClock : public CNullBattleClock {
 public:
  std::uint32_t GetTimeMs() override { return 4242; }
};

class CCampaignGame : public CNullGameContext {
 public:
  const char* GetCampaignFolder() override { return campaign.c_str(); }
  std::string campaign;
};

// The installed world data, read once from data/ (which stays the working folder), and a
// campaign folder of the fixture scripts with a copy of the sample map.
struct TWorld {
  TWorld() {
    const fs::path source = SALIENT_BENCH_SOURCE_DIR;
    fs::current_path(source / "data");
    data = std::make_unique<CWorldData>();
    campaign = BenchTempFolder("setup");
    // Clears what an earlier run left: fs::copy without an overwrite option throws on a file that
    // is already there.
    fs::remove_all(campaign);
    fs::copy(source / "tests/battle/fixtures/campaign", campaign, fs::copy_options::recursive);
    // copy_file makes no folders, so SCENARIOS has to come with the fixture tree copied above.
    fs::copy_file(source / "data" / SAMPLE_MAP_PATH, campaign / "SCENARIOS/CROSSING.RKM");
  }
  ~TWorld() { fs::remove_all(campaign); }
  std::unique_ptr<CWorldData> data;
  fs::path campaign;
};

TWorld& World() {
  // Built on the first call and shared by the fixtures; its destructor removes the campaign folder
  // at program exit.
  static TWorld world;
  return world;
}

class CFixture {
 public:
  CFixture() : mManager(CUIContext{}) {
    // Other benchmarks of this program install squads and tables of their own.
    TWorld& world = World();
    // World() changes the working folder on its first call alone, so each fixture sets it again.
    fs::current_path(fs::path(SALIENT_BENCH_SOURCE_DIR) / "data");
    world.data->Install();
    mGame.campaign = world.campaign.string();
    TBattleSeams seams = mNulls.Seams();
    seams.clock = &mClock;
    seams.game = &mGame;
    SetUIManager(&mManager);
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, seams, mScripts,
                                std::make_unique<CRandOnly>());
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    record.scenarioPath = (world.campaign / "SCENARIOS/CROSSING.RKM").string();
    record.scenarioName = "CROSSING";
    record.headless = true;
  }
  // The global pointer is dropped before the members go. They are destroyed in reverse order,
  // mManager first, while the scripts, context and seams handed to the battle still exist.
  ~CFixture() { SetUIManager(nullptr); }

  CBattleDisplay* battle = nullptr;
  TBattleSetupRecord record;

 private:
  CNullBattleSeams mNulls;
  CFixedClock mClock;
  CCampaignGame mGame;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
};

void BM_InitBattle(benchmark::State& state) {
  CFixture f;
  f.battle->InitBattle(f.record, false, false);
  const std::int32_t side = SAMPLE_MAP_PLAY_SIZE + 2 * MAP_BORDER;
  CCombat reference(4242);
  // The seeds match when setup has seeded the combat from the clock and drawn exactly once; one
  // more draw during setup makes the check fail.
  reference.Random();
  bool ok = f.battle->GetMap() && f.battle->GetMap()->GetWidth() == side && ScreenState(f.battle).mScenarioScript &&
            ScreenState(f.battle).mPhase == BATTLE_PHASE_NO_MAP_INPUT && f.battle->GetCombat()->mSeed == reference.mSeed;
  if (!BenchCheck(state, ok, "the sample battle is set up with the clock's seed")) return;
  for (auto _ : state) {
    f.battle->InitBattle(f.record, false, false);
    benchmark::DoNotOptimize(f.battle->GetCombat());
  }
}
BENCHMARK(BM_InitBattle)->Unit(benchmark::kMillisecond);

void BM_ExecuteMoveOrder(benchmark::State& state) {
  CFixture f;
  CBattleDisplay& battle = *f.battle;
  battle.InitBattle(f.record, false, false);
  battle.ApplyDefaultForce();
  battle.BeginBattle();
  // The first unit of side 0 moves one tile east.
  CUnit& unit = battle.GetSide(0).mUnits[0];
  ScreenState(battle).mSelectedUnit = 0;
  battle.Orders().BuildUnitOrderChoices(unit.mTileX + 1, unit.mTileY);
  battle.Orders().IssueOrder(0, unit.mTileX + 1, unit.mTileY);
  if (!BenchCheck(state, ScreenState(battle).mPendingOrders.size() == 1, "one move order is pending")) return;
  const TOrderRecord issued = ScreenState(battle).mPendingOrders[0];
  ScreenState(battle).mPendingOrders.clear();
  // ExecuteOrder writes the seeds into the record it is given, so it runs on a copy and the issued
  // order stays unchanged for the timed passes.
  TOrderRecord check = issued;
  battle.Orders().ExecuteOrder(check, false);
  // The last comparison needs the unit to be still on its starting tile, as no tick has run: from
  // column 10 the argument is 11, while a unit already at 11 would make this side 12.
  bool ok = ScreenState(battle).mReplayOrders.size() == 1 && std::string(check.name) == "TILE_MOVE" &&
            check.seedAfter != check.seedBefore && check.args[0] == unit.mTileX + 1;
  if (!BenchCheck(state, ok, "the move order ran and was kept with its seeds")) return;
  for (auto _ : state) {
    TOrderRecord record = issued;
    // Each executed order is kept for the replay, so without this the list would grow with the
    // number of passes.
    ScreenState(battle).mReplayOrders.clear();
    battle.Orders().ExecuteOrder(record, false);
    benchmark::DoNotOptimize(record.seedAfter);
  }
}
BENCHMARK(BM_ExecuteMoveOrder);

}  // namespace
