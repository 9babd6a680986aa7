#pragma once
// Built-ins on a battle in progress: the battle screen over the real handler (recording
// seams), a 40 x 40 map of open ground, the squad templates WALKER and TANK, both visual
// queues, and scripts compiled against the handler under the UI driver's script manager.
#include "BuiltinsBattleFixture.h"

#include "script/ScriptInstance.h"
#include "world/map/BattleTextManager.h"

#include <string>

namespace builtinstest {

class BattleBuiltinsTest : public BuiltinsBattleTest {
 protected:
  void SetUp() override {
    BuildBattle(kMapSize, kMapSize);
    BuildArena();
    battle->Viz().CreateVizQueues();
    handler_ = &Handler();
  }
  void TearDown() override { battle->CloseBattle(); }

  // Unit `index` of a side on tile (x, y), with `men` men in their places.
  CUnit& Unit(uint32_t side, uint32_t index, uint32_t squad = 0, int32_t x = 20, int32_t y = 20, uint32_t men = 1) {
    CUnit& unit = BuiltinsBattleTest::Unit(side, index, squad, x, y);
    unit.mManCount = men;
    return unit;
  }

  // A script compiled against the handler and kept by the script manager under `id`.
  CScriptInstance* Script(const std::string& text, uint32_t id) {
    std::string root = testsupport::MakeTempDir("builtin_scripts");
    std::string path = root + "/SCRIPT" + std::to_string(id) + ".BSF";
    testsupport::WriteFileBytes(path, text);
    CScriptInstance* instance = ui.scripts.AddScript(id, path.c_str(), handler_);
    EXPECT_NE(instance, nullptr);
    return instance;
  }

  CVizQueue& Queue(uint32_t index) { return *battle->Viz().GetVizQueue(index); }
  CBattleMap& Map() { return *battle->GetMap(); }

  static constexpr int32_t kMapSize = 40;
  CBattleScriptHandler* handler_ = nullptr;
};

}  // namespace builtinstest
