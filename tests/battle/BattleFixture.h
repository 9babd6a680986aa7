#pragma once
// A battle screen for tests: recording seams, a fresh battle context, a fresh UI manager with
// the battle screen on it as the level-0 screen, and a test built-in handler. Scripts compiled
// against the handler can call:
//   Log("name", v...)   appends "name:v1,v2,..." to `log`
//   Rand()      draws from the battle's synchronised generator
// Battles are built by hand: a small terrain table, a map of open ground, the combat object.
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptInstance.h"
#include "script/ScriptStrings.h"
#include "support/RecordingBattleSeams.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "world/WorldFixtures.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace battletest {

class CTestBuiltins : public CScriptFunctionHandler {
 public:
  std::int32_t CallFunction(std::int32_t index, const std::int32_t* values, std::int32_t count,
                            CScriptInstance* context) override {
    calls.push_back({index, std::vector<std::int32_t>(values, values + count), context});
    if (index == 0) {
      std::string line = count > 0 ? std::string(ScriptStringText(static_cast<std::uint32_t>(values[0]))) + ":" : "";
      for (std::int32_t i = 1; i < count; ++i) {
        if (i > 1) line += ',';
        line += std::to_string(values[i]);
      }
      log.push_back(line);
      return 0;
    }
    if (index == 1) {
      CCombat* combat = GetBattleContext().combat;
      return combat ? static_cast<std::int32_t>(combat->Random()) : 0;
    }
    return 0;
  }
  std::int32_t FindFunction(const char* name, std::int32_t& minParams, std::int32_t& maxParams) override {
    if (std::string(name) == "Log") {
      minParams = 0;
      maxParams = SCRIPT_MAX_PARAMS;
      return 0;
    }
    if (std::string(name) == "Rand") {
      minParams = maxParams = 0;
      return 1;
    }
    return -1;
  }

  struct TCall {
    std::int32_t index;
    std::vector<std::int32_t> values;
    CScriptInstance* context;
  };
  std::vector<TCall> calls;
  std::vector<std::string> log;
};

class BattleFixture : public ::testing::Test {
 protected:
  BattleFixture() : BattleFixture(std::make_unique<CTestBuiltins>()) {}
  // The same battle screen over another built-in handler (`handler` is then null).
  explicit BattleFixture(std::unique_ptr<CScriptFunctionHandler> builtins) {
    handler = dynamic_cast<CTestBuiltins*>(builtins.get());
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, UI_VIRTUAL_WIDTH, UI_VIRTUAL_HEIGHT}, context,
                                seams.Seams(), ui.scripts, std::move(builtins));
    ui.Manager().AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
  }

  // Gives the battle a w x h map of open ground on the small terrain table, a combat object
  // seeded with `seed` and a text manager.
  void BuildBattle(std::int32_t w = 40, std::int32_t h = 40, std::uint32_t seed = 1234) {
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    auto map = std::make_unique<CBattleMap>();
    ASSERT_TRUE(map->ResizeMap(w, h, 0, 0, nullptr, false, 0));
    battle->SetMap(std::move(map));
    seams.clock.now = seed;
    battle->CreateCombat();
    battle->CreateTextManager();
  }

  // Squad templates WALKER (cost 100) and TANK (cost 300) of sides ALPHA and BRAVO.
  void BuildArena() {
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    worldtest::ScopedFolder folder(worldtest::MakeSquadFolder(
        "battle_squads", std::string("squads\nType,Name,ID,MadeBy,Cost,") + worldtest::kRequiredColumns + "\n" +
                             "FOOT,WALKER,1,ALPHA,100," + worldtest::kRequiredValues + "\n" +
                             "WHEELS,TANK,2,BRAVO,300," + worldtest::kRequiredValues + "\n"));
    arena = std::make_unique<CSideArena>(nullptr);
  }

  // Unit `index` of a side, made from a template, on tile (x, y) of the map.
  CUnit& Unit(std::uint32_t side, std::uint32_t index, std::uint32_t squad = 0, std::int32_t x = 20,
              std::int32_t y = 20) {
    CSide& s = battle->GetSide(side);
    if (s.mUnitCount <= index) s.mUnitCount = index + 1;
    CUnit& unit = s.mUnits[index];
    unit.mSide = static_cast<std::int32_t>(side);
    unit.mIndex = static_cast<std::int32_t>(index);
    unit.mSquadTemplate = squad;
    std::memcpy(unit.mAttribs, arena->GetSquadTemplate(squad).mAttribs, sizeof unit.mAttribs);
    unit.mManCount = 1;
    unit.SetTile(x, y);
    return unit;
  }

  // A plug-in whose script is compiled from `text` (none for an empty text).
  void AddPlugin(const std::string& text) {
    TBattlePlugin plugin;
    plugin.folder = "P" + std::to_string(ScreenState(battle).mPlugins.size());
    if (!text.empty()) plugin.script = Script(plugin.folder + ".BSF", text, 0x9000 + static_cast<std::uint32_t>(ScreenState(battle).mPlugins.size()));
    ScreenState(battle).mPlugins.push_back(plugin);
  }

  // Object set "B" of two objects, a mine (the lines of its chunk in OBJECTS.TXT) and a rock
  // without a script, whose set script is `script`; the manager is installed until the battle
  // fixture ends. One of each is put on the map, the rock at (20.5, 20.5) and the mine at
  // (mineX, mineY); the mine's id.
  std::uint32_t AddMineAndRock(const std::string& mineLines, const std::string& script, float mineX, float mineY) {
    std::string root = testsupport::MakeTempDir("battle_objects");
    testsupport::WriteFileBytes(root + "/DATA/OBJECTS/B/2D_MINE.TGA", "x");
    testsupport::WriteFileBytes(root + "/DATA/OBJECTS/B/2D_ROCK.TGA", "x");
    testsupport::WriteFileBytes(root + "/DATA/OBJECTS/B/OBJECTS.BSF", script);
    testsupport::WriteFileBytes(root + "/DATA/OBJECTS/B/OBJECTS.TXT", "[2D_MINE]\n" + mineLines);
    objectTiles = std::make_unique<CTileSets>();
    objects = std::make_unique<CObjectManager>();
    {
      worldtest::ScopedFolder inRoot(root);
      objects->Load(nullptr, objectTiles.get(), &ui.scripts, handler);
    }
    gObjectManager = objects.get();
    battle->GetMap()->AddObject(20.5f, 20.5f, objects->FindObject("B", "2D_ROCK"));
    return battle->GetMap()->AddObject(mineX, mineY, objects->FindObject("B", "2D_MINE"))->id;
  }

  // A script instance compiled from text against the test handler, kept by the script manager
  // of the UI driver under `id`.
  CScriptInstance* Script(const std::string& path, const std::string& text, std::uint32_t id) {
    std::string root = testsupport::MakeTempDir("battle_scripts");
    std::string full = root + "/" + path;
    testsupport::WriteFileBytes(full, text);
    CScriptInstance* instance = ui.scripts.AddScript(id, full.c_str(), handler);
    EXPECT_NE(instance, nullptr) << path;
    return instance;
  }

  ~BattleFixture() override {
    if (objects && gObjectManager == objects.get()) gObjectManager = nullptr;
  }

  std::unique_ptr<CSideArena> arena;
  std::unique_ptr<CTileSets> objectTiles;
  std::unique_ptr<CObjectManager> objects;
  CRecordingBattleSeams seams;
  BattleContext context;
  CUIDriver ui;
  CTestBuiltins* handler = nullptr;
  CBattleDisplay* battle = nullptr;
};

}  // namespace battletest
