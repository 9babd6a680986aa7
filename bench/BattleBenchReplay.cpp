// The replay of a received turn at full speed: a 64 against 64 battle on the largest map in
// which each unit of side 0 was ordered, four ticks apart, to draw once and walk six tiles
// (the sight passes and reaction checks of every step included), replayed from the turn's
// start with fast-forward between the orders, through the wind-down, to the end of the
// replayed side's turn. The goal is under a second for the whole turn.
//
// Before timing, the replay must end out of step nowhere, with every unit where the played
// turn left it.
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateAccess.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "support/WorkingFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchfield;

constexpr std::int32_t kWalk = 6;
constexpr std::int32_t kOrderGap = 4;  // ticks between two units' orders

// Rand() draws from the synchronised generator; Walk(ME, X) gives unit ME a route along +x to
// column X, at most kWalk tiles.
class CReplayBuiltins : public CScriptFunctionHandler {
 public:
  std::int32_t CallFunction(std::int32_t index, const std::int32_t* values, std::int32_t, CScriptInstance*) override {
    CBattleDisplay* battle = GetBattleDisplay();
    if (!battle) return 0;
    if (index == 0) return static_cast<std::int32_t>(battle->GetCombat()->Random());
    CUnit* unit = battle->GetUnit(values[0]);
    if (!unit) return 0;
    const std::int32_t steps = std::clamp(values[1] - unit->mTileX, 0, kWalk);
    TRouteStep route[kWalk];
    for (std::int32_t k = 0; k < steps; ++k)
      route[k] = TRouteStep{unit->mTileX + k + 1, unit->mTileY, 4, static_cast<std::uint32_t>(4 * (k + 1))};
    unit->SetRoute(route, static_cast<std::uint32_t>(steps));
    unit->mReactMode = 1;
    return 0;
  }
  std::int32_t FindFunction(const char* name, std::int32_t& minParams, std::int32_t& maxParams) override {
    if (std::string(name) == "Rand") {
      minParams = maxParams = 0;
      return 0;
    }
    if (std::string(name) == "Walk") {
      minParams = maxParams = 2;
      return 1;
    }
    return -1;
  }
};

class CVersusGame : public CNullGameContext {
 public:
  std::int32_t GetGameMode() override { return GAME_MODE_VERSUS; }
  std::uint32_t GetAISideMask() override { return 0; }
};

constexpr const char* kScriptPath = "DATA/BATTLE/SCRIPTS/$DEFAULT.BSF";

const char* kUnitScript =
    "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n"
    "FUNCTION UNIT_WALK(ME, TILEX, TILEY)\n{\nRand()\nWalk(ME, TILEX)\nRETURN 0\n}\n"
    "FUNCTION CHECK_UNIT_WALK(ME, UNIT, TILEX, TILEY)\n{\nRETURN 1\n}\n"
    "FUNCTION REACT_UNIT_WALK(ME, UNIT)\n{\nRETURN -1\n}\n";

class CReplayField : public CBattleField {
 public:
  CReplayField() : CBattleField(std::make_unique<CReplayBuiltins>(), &VersusGame()) {
    LayDataTiles(*battle);
    // Orders find their scripts through the battle's script manager, as a battle's own do.
    const std::string path = ScriptRoot() + "/" + kScriptPath;
    for (std::uint32_t s = 0; s < 2; ++s)
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) {
        CUnit& unit = battle->GetSide(s).mUnits[i];
        unit.mScriptId = 0x5000 + s * 1000 + static_cast<std::uint32_t>(i);
        unit.mScript = battle->GetScriptManager().AddScript(unit.mScriptId, path.c_str(), battle->GetBuiltinHandler());
        unit.mTurnFunction = 0;
      }
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mSideToMove = 0;
  }

  // Plays the turn: unit i's order is issued at tick i * kOrderGap; the turn lasts until
  // every unit has stopped. Its records.
  std::vector<TOrderRecord> Play() {
    testsupport::ScopedWorkingFolder root(ScriptRoot());
    std::int32_t params = 0;
    const std::int32_t function = battle->GetSide(0).mUnits[0].mScript->FindFunction("UNIT_WALK", params);
    battle->BeginTurn(0);
    for (std::int32_t i = 0; i < kUnitsPerSide || battle->IsAnyUnitMoving() || !battle->IsActionManagerIdle(false);) {
      if (i < kUnitsPerSide && ScreenState(battle).mTurnTick == i * kOrderGap) {
        // The order a click on the tile kWalk east of the unit gives, as the replay checks it.
        CUnit& unit = battle->GetSide(0).mUnits[i];
        const TScriptNamedValue values[] = {
            {"TILEX", unit.mTileX + kWalk}, {"TILEY", unit.mTileY}, {"UNIT", -1}, {"ME", unit.GetId()}, {"", 0}};
        TOrderRecord record;
        record.kind = ORDER_KIND_UNIT;
        record.tick = ScreenState(battle).mTurnTick;
        record.owner = unit.GetId();
        record.function = function;
        std::strcpy(record.name, "UNIT_WALK");
        unit.mScript->BindNamedValues(function, values, record.args);
        record.scriptId = unit.mScript->GetId();
        ScreenState(battle).mPendingOrders.push_back(record);
        ++i;
      }
      battle->Update(true, true);
    }
    return ScreenState(battle).mReplayOrders;
  }

  // Replays the records from the turn's start to the end of the turn; the frames it took.
  std::int32_t Replay(const std::vector<TOrderRecord>& records) {
    testsupport::ScopedWorkingFolder root(ScriptRoot());
    // The state the turn started from, as a received file's start state fills the store.
    battle->StateStore().WriteBattleState();
    ScreenState(battle).mReplayOrders = records;
    ScreenState(battle).mReplayPosition = -2;
    std::int32_t frames = 0;
    while (ScreenState(battle).mReplayPosition != -1 && frames < 100000) {
      battle->Update(true, true);
      ++frames;
    }
    return frames;
  }

  std::vector<std::int32_t> Tiles() const {
    std::vector<std::int32_t> tiles;
    for (std::uint32_t s = 0; s < 2; ++s)
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) {
        const CUnit& unit = battle->GetSide(s).mUnits[i];
        tiles.push_back(unit.mTileX << 16 | unit.mTileY);
      }
    return tiles;
  }

 private:
  // Made before the field that uses it.
  static CVersusGame& VersusGame() {
    static CVersusGame game;
    return game;
  }
  // A data root whose default unit script is the bench's: reading a state back makes the
  // units' scripts again from their squad's folder.
  static const std::string& ScriptRoot() {
    static const std::string root = [] {
      const std::filesystem::path folder = BenchTempFolder("replay");
      std::filesystem::create_directories(folder / "DATA/BATTLE/SCRIPTS");
      if (std::FILE* f = std::fopen((folder / kScriptPath).string().c_str(), "wb")) {
        std::fputs(kUnitScript, f);
        std::fclose(f);
      }
      return folder.string();
    }();
    return root;
  }
};

struct TRecordedTurn {
  std::vector<TOrderRecord> records;
  std::vector<std::int32_t> tilesAfter;
  bool replaysTheSame = false;
};

const TRecordedTurn& RecordedTurn() {
  static const TRecordedTurn turn = [] {
    // A multiplayer battle logs every order: the log is not what is measured.
    KernelSetDebuggerOutputEnabled(false);
    TRecordedTurn made;
    {
      CReplayField played;
      made.records = played.Play();
      made.tilesAfter = played.Tiles();
    }
    CReplayField replayed;
    replayed.Replay(made.records);
    made.replaysTheSame = made.records.size() == static_cast<std::size_t>(kUnitsPerSide) &&
                          ScreenState(replayed.battle).mOutOfStep == 0 && replayed.Tiles() == made.tilesAfter &&
                          ScreenState(replayed.battle).mHalfTurn == 1;
    return made;
  }();
  return turn;
}

void BM_ReplayTurn64v64(benchmark::State& state) {
  const TRecordedTurn& turn = RecordedTurn();
  if (!BenchCheck(state, turn.replaysTheSame, "the replayed turn ends where the played one did")) return;
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto field = std::make_unique<CReplayField>();
    state.ResumeTiming();
    frames += field->Replay(turn.records);
    state.PauseTiming();
    field.reset();
    state.ResumeTiming();
  }
  state.counters["orders"] = benchmark::Counter(static_cast<double>(turn.records.size()));
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ReplayTurn64v64)->Unit(benchmark::kMillisecond);

}  // namespace
