#pragma once
// A battle with a data tree of its own for tests of units coming and going: the small terrain
// table, squad templates WALKER (8 men, not blocking), TANK (2 men, blocking, its wreck bars
// blocking units) and SCOUT (1 man), a core unit script $DEFAULT.BSF that logs its INIT_ call,
// a 64 x 64 map of open ground (tiles 16..47 in play) and both visualisation queues. The working folder stays in the
// tree for the whole test; `root` names it.
#include "battle/BattleFixture.h"
#include "world/WorldFixtures.h"

#include <memory>
#include <string>

namespace battletest {

inline const char* kUnitScript =
    "FUNCTION STARTTURN(ME)\n{\nRETURN 0\n}\n"
    "FUNCTION INIT_LOG(ME)\n{\nLog(\"init\", ME)\nRETURN 0\n}\n";

class UnitsFixture : public BattleFixture {
 protected:
  UnitsFixture() { Build(); }
  // The same battle over another built-in handler.
  explicit UnitsFixture(std::unique_ptr<CScriptFunctionHandler> builtins) : BattleFixture(std::move(builtins)) { Build(); }

  void Build() {
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    std::string head = std::string("Type,Name,ID,MadeBy,Cost,") + worldtest::kRequiredColumns + "\n";
    // Speed,LOS,CoverLOS,AP,ViewFlags,MoveCost,IconSize,IconHeight,ManCount,Blocking,...
    root = worldtest::MakeSquadFolder("battle_units", "squads\n" + head +
                                                          "FOOT,WALKER,1,ALPHA,100,400,300,50,20,1,1,100,100,8,0,0,200,150\n"
                                                          "WHEELS,TANK,2,BRAVO,300,400,300,50,20,1,1,100,100,2,1,0,200,150\n"
                                                          "FOOT,SCOUT,3,ALPHA,50,400,300,50,20,1,1,100,100,1,0,0,200,150\n");
    testsupport::WriteFileBytes(root + "/DATA/Battle/scripts/$default.BSF", kUnitScript);
    folder = std::make_unique<worldtest::ScopedFolder>(root);
    arena = std::make_unique<CSideArena>(nullptr);
    BuildBattle(64, 64);
    battle->Viz().CreateVizQueues();
  }

  std::uint32_t Template(const char* name) { return static_cast<std::uint32_t>(arena->FindSquadTemplate(name)); }

  // The unit created at the end of the side, on the map.
  CUnit& Made(std::int32_t side, const char* squad, std::int32_t x, std::int32_t y) {
    std::int32_t id = battle->CreateUnitOnTile(x, y, side, squad, -1, false);
    EXPECT_GE(id, 0) << squad << " at " << x << ", " << y;
    return *battle->GetUnit(id);
  }

  std::string root;
  std::unique_ptr<worldtest::ScopedFolder> folder;
};

}  // namespace battletest
