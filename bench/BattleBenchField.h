#pragma once
// A battle on the largest map for the benchmarks that run whole ticks: a battle screen over the
// tests' do-nothing seams with the given built-in handler, a 256 x 256 map of fields bounded by
// sight-blocking hedges every 12 rows (with gaps), the installed terrain and squads, the combat
// object and the visual queues, and 64 units a side of the first squad template seeing 30 tiles,
// sixteen to a row, the two sides facing each other across the middle.
#include "battle/BattleDisplay.h"
#include "script/ScriptManager.h"
#include "tools/support/NullBattleSeams.h"
#include "ui/manager/UIManager.h"
#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace benchfield {

inline constexpr std::int32_t kMapSide = 256;
inline constexpr std::int32_t kUnitsPerSide = 64;

// The installed terrain and squads, the squads read once. Other benchmarks install terrain
// tables and squad stores of their own: both are installed again on every call, so that a
// battle is the same whatever ran before it.
inline CSideArena& Arena() {
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(std::string(SALIENT_BENCH_SOURCE_DIR) + "/data");
  LoadTerrainTypes(nullptr);
  static std::unique_ptr<CSideArena> arena = std::make_unique<CSideArena>(nullptr);
  std::filesystem::current_path(old);
  gSideArena = arena.get();
  return *arena;
}

// The data's tile sets, read once and installed for the run.
inline CTileSets& DataTileSets() {
  static std::unique_ptr<CTileSets> tiles = [] {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(std::string(SALIENT_BENCH_SOURCE_DIR) + "/data");
    auto made = std::make_unique<CTileSets>();
    made->LoadAll(nullptr);
    std::filesystem::current_path(old);
    return made;
  }();
  gTileSets = tiles.get();
  return *tiles;
}

// Every tile of the field laid with the default tile of the data, so that a state written of
// the battle names real tile definitions as a scenario's does (a field of tile 0 without tile
// sets makes a warning of every tile a state read meets).
inline void LayDataTiles(CBattleDisplay& battle) {
  const std::uint32_t tile = DataTileSets().GetDefaultTile();
  CBattleMap& map = *battle.GetMap();
  for (std::int32_t y = 0; y < map.GetHeight(); ++y)
    for (std::int32_t x = 0; x < map.GetWidth(); ++x) map.GetTile(x, y).layers[0] = tile;
}

// Unit i's tile at the start: its column, and its side's row.
inline std::int32_t StartX(std::int32_t i) { return 24 + (i % 16) * 13; }
inline std::int32_t StartY(std::uint32_t side, std::int32_t i) {
  return kMapSide / 2 + (side == 0 ? 22 + (i / 16) * 4 : -38 - (i / 16) * 4);
}

class CBattleField {
 public:
  // `game`, when given, stands for the do-nothing game (a game mode other than single play).
  explicit CBattleField(std::unique_ptr<CScriptFunctionHandler> builtins, CGameContext* game = nullptr)
      : mManager(CUIContext{}) {
    CSideArena& arena = Arena();
    SetUIManager(&mManager);
    TBattleSeams seams = mNulls.Seams();
    if (game) seams.game = game;
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, seams, mScripts,
                                std::move(builtins));
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    auto map = std::make_unique<CBattleMap>();
    map->ResizeMap(kMapSide, kMapSide, 0, 0, nullptr, false, 0);
    for (std::int32_t row = 20; row < kMapSide - 16; row += 12)
      for (std::int32_t x = 16; x < kMapSide - 16; ++x)
        if ((x * 7 + row) % 5 != 0) map->HorizontalEdge(x, row) = 1 | (8 << 3);
    battle->SetMap(std::move(map));
    battle->CreateCombat();
    battle->Viz().CreateVizQueues();
    for (std::uint32_t s = 0; s < 2; ++s) {
      CSide& side = battle->GetSide(s);
      side.mUnitCount = kUnitsPerSide;
      for (std::int32_t i = 0; i < kUnitsPerSide; ++i) {
        CUnit& unit = side.mUnits[i];
        unit.mSide = static_cast<std::int32_t>(s);
        unit.mIndex = i;
        unit.mTeam = i % 8;
        std::memcpy(unit.mAttribs, arena.GetSquadTemplate(0).mAttribs, sizeof unit.mAttribs);
        unit.SetSquadDef(esaLOS, 300);
        unit.SetSquadDef(esaCoverLOS, 50);
        unit.mManCount = 4;
        unit.SetTile(StartX(i), StartY(s, i));
      }
    }
  }
  ~CBattleField() { SetUIManager(nullptr); }
  CBattleField(const CBattleField&) = delete;
  CBattleField& operator=(const CBattleField&) = delete;

  CBattleDisplay* battle = nullptr;

 private:
  CNullBattleSeams mNulls;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
};

}  // namespace benchfield
