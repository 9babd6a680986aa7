/*
 * Checks what a call of UpdateLineOfSight leaves behind: each side's sight bytes, the spotted
 * marks on enemies, the selected unit's route, the script calls and the fog mask. Each test places
 * units, sets flags in the screen state, runs the pass and reads the results back. A sight byte of
 * 1 means seen, and 2 marks a tile that is hidden from the side. Passes build on what earlier ones
 * left, so the loops that compare spotting or view flags zero the sight bytes first.
 */
#include "battle/flow/FlowFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

namespace battletest {
namespace {

// The log line proves that the pass reached the scenario's FUNCTION even when the sight bytes are
// held.
const char* kLogPostLos = "FUNCTION POSTLOSACTIONS()\n{\nLog(\"postlos\")\nRETURN 0\n}\n";

class SightPassTest : public FlowFixture {};

TEST_F(SightPassTest, LoadedAndRemovedUnitsNeitherSeeNorAreSpotted) {
  Place(0, 0, 20, 20, 50);
  CUnit& loaded = Place(0, 1, 40, 20, 50);
  // Carrier 0 already counts as loaded, so 0 must not be read as having no carrier.
  loaded.mCarrier = 0;
  CUnit& removed = Place(0, 2, 40, 40, 50);
  removed.mRemoved = 1;
  Place(1, 0, 22, 20, 10);
  CUnit& loadedEnemy = Place(1, 1, 20, 22, 10);
  loadedEnemy.mCarrier = 0;
  CUnit& removedEnemy = Place(1, 2, 18, 20, 10);
  removedEnemy.mRemoved = 1;

  battle->UpdateLineOfSight();
  EXPECT_EQ(Sight(0, 24, 20), 1u);
  // The unit at (20, 20) is 22 tiles away and does not reach this tile, so only the loaded unit at
  // (40, 20) could have made it seen.
  EXPECT_EQ(Sight(0, 42, 20), 0u) << "a loaded unit sees nothing";
  EXPECT_EQ(Sight(0, 42, 40), 0u) << "a removed unit sees nothing";
  EXPECT_EQ(Sight(1, 22, 21), 1u);
  EXPECT_EQ(Sight(1, 20, 23), 0u);
  const CSide& enemies = battle->GetSide(1);
  // All three enemies stand two tiles from the unit at (20, 20), so only their loaded or removed
  // state can make the marks differ.
  EXPECT_EQ(enemies.mUnits[0].mSpotted, 1);
  EXPECT_EQ(enemies.mUnits[1].mSpotted, 0);
  EXPECT_EQ(enemies.mUnits[2].mSpotted, 0);
}

// Spotting a new enemy stops the selected unit with its action points given back, unless the
// no-stop flag is set or the computer is about to rebuild; an enemy already spotted stops
// nothing.
TEST_F(SightPassTest, ANewlySpottedEnemyStopsTheSelectedUnit) {
  struct Case {
    const char* name;
    // The first three are set before the pass; `stops` is the expected result, true only when none
    // of them holds.
    bool noStop, rebuild, alreadySpotted, stops;
  };
  const Case cases[] = {
      {"new enemy", false, false, false, true},
      {"no-stop flag", true, false, false, false},
      {"rebuild pending", false, true, false, false},
      {"already spotted", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUnit& walker = Place(0, 0, 20, 20, 50);
    CUnit& enemy = Place(1, 0, 24, 20, 10);
    // The cases share one map, so sight left by the last case is wiped and the enemy's tile has to
    // be seen afresh.
    for (std::int32_t y = 0; y < 64; ++y)
      for (std::int32_t x = 0; x < 64; ++x) battle->GetMap()->GetTile(x, y).sight = 0;
    enemy.mSpotted = c.alreadySpotted;
    ScreenState(battle).mSelectedUnit = 0;
    ScreenState(battle).mNoStop = c.noStop;
    ScreenState(battle).mAIRebuildRequested = c.rebuild;
    GiveRoute(walker, 4);
    walker.SetSquadDef(esaAP, 0);

    battle->UpdateLineOfSight();
    EXPECT_EQ(enemy.mSpotted, 1);
    EXPECT_EQ(walker.HasRoute(), !c.stops);
    // Four steps at 5 points each give 20. A walker that keeps its route gets nothing back.
    EXPECT_EQ(walker.GetSquadDef(esaAP), c.stops ? 20 : 0) << "the steps not taken are given back";
    // The request is cleared in each case, even though it is not the computer's turn.
    EXPECT_EQ(ScreenState(battle).mAIRebuildRequested, 0);
  }
}

TEST_F(SightPassTest, KeepSightWithSightHoldKeepsTheBytesButRunsTheRest) {
  ScreenState(battle).mScenarioScript = Script("SCEN.BSF", kLogPostLos, SCRIPT_ID_SCENARIO);
  Place(0, 0, 20, 20, 50);
  CUnit& enemy = Place(1, 0, 22, 20, 10);
  // A sweep would turn this 2 into 1, as the last pass of this test does, so the value shows
  // whether the sweeps ran.
  SetSight(0, 22, 20, 2);
  ScreenState(battle).mKeepSight = 1;
  ScreenState(battle).mSightHold = 1;
  battle->GetMap()->GetTile(30, 30).mark = 0x0F;

  battle->UpdateLineOfSight();
  EXPECT_EQ(Sight(0, 21, 20), 0u);
  EXPECT_EQ(Sight(0, 22, 20), 2u);
  EXPECT_EQ(Log(), std::vector<std::string>{"postlos:"});
  EXPECT_EQ(enemy.mSpotted, 0);
  EXPECT_EQ(battle->GetMap()->GetTile(30, 30).mark, 0x00) << "the refresh ran";
  EXPECT_EQ(ScreenState(battle).mRedraw, 1);

  // Either flag alone lets the sweeps run.
  ScreenState(battle).mKeepSight = 0;
  battle->UpdateLineOfSight();
  EXPECT_EQ(Sight(0, 22, 20), 1u);
  EXPECT_EQ(enemy.mSpotted, 1);
}

TEST_F(SightPassTest, AUnitWithViewFlagsTwoGivesItselfAway) {
  // Woods hide both units from each other beyond their cover range.
  for (std::int32_t x = 18; x <= 30; ++x) battle->GetMap()->GetTile(x, 20).terrain = 1;
  CUnit& gun = Place(0, 0, 20, 20, 200);
  gun.SetSquadDef(esaCoverLOS, 10);
  CUnit& scout = Place(1, 0, 28, 20, 200);
  scout.SetSquadDef(esaCoverLOS, 10);
  battle->UpdateLineOfSight();
  EXPECT_EQ(Sight(1, 20, 20), 2u);
  EXPECT_EQ(Sight(0, 28, 20), 2u);

  // The value 2 in the view flags decides: 2 and 3 contain it and give the gun away, 0 and 1 do
  // not.
  for (auto& v : {std::pair<std::int32_t, std::uint32_t>{1, 0x0201u}, {3, 0x0101u}, {2, 0x0101u}, {0, 0x0201u}}) {
    for (std::int32_t y = 0; y < 64; ++y)
      for (std::int32_t x = 0; x < 64; ++x) battle->GetMap()->GetTile(x, y).sight = 0;
    gun.SetSquadDef(esaViewFlags, v.first);
    battle->UpdateLineOfSight();
    // The low byte is side 0 and the next one side 1. 0x0201 means the gun's own side sees the
    // tile and side 1 does not; 0x0101 means both see it.
    EXPECT_EQ(battle->GetMap()->GetTile(20, 20).sight & 0xFFFF, v.second) << "view flags " << v.first;
  }
}

TEST_F(SightPassTest, ThePassRebuildsTheComputerInItsTurnOnly) {
  ScreenState(battle).mAIScript = Script("AI.BSF", "FUNCTION AI_REBUILD(SIDE, TEAM)\n{\nLog(\"rebuild\", SIDE, TEAM)\nRETURN 0\n}\n",
                             SCRIPT_ID_AI);
  ScreenState(battle).mAIRebuildRequested = 1;
  battle->UpdateLineOfSight();
  EXPECT_TRUE(Log().empty());
  ScreenState(battle).mSideToMove = 1;
  // Set again because the first pass cleared the request without calling the script.
  ScreenState(battle).mAIRebuildRequested = 1;
  battle->UpdateLineOfSight();
  EXPECT_EQ(Log(), std::vector<std::string>{"rebuild:1,0"});
  EXPECT_EQ(ScreenState(battle).mAIRebuildRequested, 0);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

// Every sight pass leaves the fog mask of what the viewing side now sees, whether or not a
// unit is selected; the editor's mask is all clear.
TEST_F(SightPassTest, EachPassLeavesTheViewingSidesFogMask) {
  Place(0, 0, 20, 20, 50);
  Place(1, 0, 40, 40, 10);
  ScreenState(battle).mViewingSide = 0;
  ScreenState(battle).mSelectedUnit = -1;
  const auto cell = [&](std::int32_t tileX, std::int32_t tileY) {
    // The mask has four cells to a tile and starts at tile 16, and the + 1 picks a cell inside the
    // tile: tile 20 gives (20 - 16) * 4 + 1 = 17.
    return ScreenState(battle).mVisibilityMask.At((tileX - 16) * 4 + 1, (tileY - 16) * 4 + 1);
  };
  for (const bool editor : {false, true}) {
    SCOPED_TRACE(editor ? "editor" : "battle");
    ScreenState(battle).mEditorMode = editor ? 1 : 0;
    const std::uint32_t before = ScreenState(battle).mVisibilityMask.Revision();
    battle->UpdateLineOfSight();
    EXPECT_NE(ScreenState(battle).mVisibilityMask.Revision(), before);
    ASSERT_FALSE(ScreenState(battle).mVisibilityMask.Empty());
    ASSERT_EQ(Sight(0, 20, 20), 1u);
    // Sight is the same in both rounds, so a clear cell on the enemy's tile in the editor comes
    // from the mode and not from a unit seeing it.
    ASSERT_NE(Sight(0, 40, 40), 1u);
    EXPECT_EQ(cell(20, 20), 0) << "the unit's own tile";
    EXPECT_EQ(cell(40, 40), editor ? 0 : 255) << "the enemy's tile, out of sight";
  }
}

}  // namespace
}  // namespace battletest
