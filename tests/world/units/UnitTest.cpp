#include "world/UnitFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "support/Fatal.h"

#include "kernel/maths/KernelRandom.h"
#include "world/content/TerrainTypes.h"
#include "world/units/VizItem.h"
#include "world/units/WorldMath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace worldtest;

class UnitTest : public UnitFixture {
 protected:
  // Runs battle ticks while the battle is idle.
  void Ticks(CUnit& unit, int n) {
    combat->mIdle = 1;
    for (int i = 0; i < n; ++i) unit.Update();
  }
};

TEST_F(UnitTest, MenStandInFormationOnTheirTile) {
  CUnit& one = Make(0, 0, 20, 20, 1);
  EXPECT_EQ(one.mMen[0].x, 20 * 64 + 32);
  EXPECT_EQ(one.mMen[0].y, 20 * 64 + 32);
  EXPECT_EQ(map.GetTile(20, 20).unit, &one);

  // Four men; the second is dying, so the three in the normal state take places 0..2.
  CUnit& four = Make(0, 1, 21, 20, 4);
  four.mMen[1].SetLife(MAN_DYING);
  four.ResetManPositions();
  // The shift on (21, 20) is 1.
  EXPECT_EQ(four.mMen[0].x, 21 * 64 + 32 - 20 + 1);
  EXPECT_EQ(four.mMen[2].y, 20 * 64 + 32 + 20 + 1);
  EXPECT_EQ(four.mMen[3].x, 21 * 64 + 32 + 20 + 1);
  EXPECT_EQ(four.mMen[3].targetX, four.mMen[3].x);
  EXPECT_EQ(four.mMen[1].x, 21 * 64 + 32 + 1);   // still where SetTile put him, in place 1
}

TEST_F(UnitTest, MenWalkAtTheSpeedRatesAndArrive) {
  CUnit& unit = Make(0, 0, 20, 20, 1);
  TMan& man = unit.mMen[0];
  const std::int32_t x0 = man.x;

  // Close by, a man of Speed 400 covers 64 * 400 / 10000 = 2.56, rounded to 3, a tick.
  man.targetX = x0 + 40;
  Ticks(unit, 13);
  EXPECT_EQ(man.x, x0 + 39);
  EXPECT_EQ(man.heading, 90);
  Ticks(unit, 1);
  EXPECT_EQ(man.x, x0 + 40);   // within one step: at his target

  // Three tiles off, the speed grows by the distance / 64: 1200, so 8 a tick.
  man.targetX = man.x - 192;
  Ticks(unit, 1);
  EXPECT_EQ(man.x, x0 + 40 - 8);
  EXPECT_EQ(man.heading, 270);

  // The fast-move switch walks four times as fast.
  man.targetX = man.x;
  man.targetY = man.y + 40;
  combat->mFastMove = 1;
  Ticks(unit, 1);
  EXPECT_EQ(man.y - (20 * 64 + 32), 10);
  combat->mFastMove = 0;

  // Men only walk while the battle is idle.
  combat->mIdle = 0;
  unit.Update();
  EXPECT_EQ(man.y - (20 * 64 + 32), 10);
}

TEST_F(UnitTest, TurningTakesTheShortWayAndSpeedsUp) {
  CUnit& unit = Make(0, 0, 20, 20, 1);
  TMan& man = unit.mMen[0];
  man.heading = 10;
  man.targetHeading = 350;
  // Turn speed doubles each tick from 100 up to TurnRate * 30 = 6000 thousandths.
  const std::int32_t expected[] = {9, 8, 7, 5, 1, 355, 350};
  for (std::int32_t heading : expected) {
    unit.Update();
    EXPECT_EQ(man.heading, heading);
  }
  EXPECT_EQ(man.turnSpeed, 100);

  // A turret turns at most 8 degrees a tick.
  man.turretHeading = 0;
  man.turretTarget = 20;
  unit.Update();
  EXPECT_EQ(man.turretHeading, 8);
  unit.Update();
  unit.Update();
  EXPECT_EQ(man.turretHeading, 20);
}

TEST_F(UnitTest, TheTileCallbackStopsTheMove) {
  struct Case {
    std::int32_t answer;
    std::int32_t ap;
  };
  // -1 stops, -2 stops and takes every AP, any other value stops and refunds the four steps
  // not taken (4 each, times MoveCost 1).
  const Case cases[] = {{-1, 20}, {-2, 0}, {1, 36}, {5, 36}};
  int index = 0;
  for (const Case& c : cases) {
    CUnit& unit = Make(0, index, 18, 17 + 2 * index, 1);
    unit.mScript = Script("FUNCTION MOVE_FROM_TILE_CALLBACK(ME)\n{\n  Record(ME)\n  RETURN Answer()\n}\n");
    handler.answer = c.answer;
    handler.calls.clear();
    EXPECT_EQ(combat->SetRoute(unit, 22, unit.mTileY, false, false, -1, OCCUPANCY_BLOCK, false, 255), 16);
    Ticks(unit, 1);   // steps onto the start tile: the callback answers, the men set off
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0], std::vector<std::int32_t>{index});
    EXPECT_NE(unit.mMoveStop, MOVE_STOP_NONE);
    Ticks(unit, 1);   // the stop takes effect at the next step
    EXPECT_FALSE(unit.HasRoute()) << c.answer;
    EXPECT_EQ(unit.GetSquadDef(esaAP), c.ap) << c.answer;
    EXPECT_EQ(unit.mMoveStop, MOVE_STOP_NONE);
    Ticks(unit, 60);
    EXPECT_EQ(unit.mTileX, 18);
    EXPECT_EQ(unit.mMen[0].x, 18 * 64 + 32) << "the men come back to their places";
    EXPECT_EQ(unit.mDestX, -1);
    ++index;
  }
}

// The mode a route carries decides whether its steps call for reactions: the normal mode
// (255, what SetRoute gives by default) and objects-only do; mode 0 does not.
TEST_F(UnitTest, ARouteStepMakesTheUnitTheActingUnitUnlessItsModeIsNone) {
  const std::uint8_t modes[] = {REACT_MODE_NORMAL, REACT_MODE_OBJECTS, REACT_MODE_NONE};
  std::int32_t index = 0;
  for (std::uint8_t mode : modes) {
    SCOPED_TRACE(static_cast<int>(mode));
    CUnit& unit = Make(0, index, 20, 18 + 2 * index, 4);
    ASSERT_GT(combat->SetRoute(unit, 22, unit.mTileY, false, false, -1, OCCUPANCY_BLOCK, false, mode), 0);
    combat->mActingUnit = nullptr;
    combat->mReactionMode = 0;
    Ticks(unit, 1);
    EXPECT_EQ(combat->mActingUnit, mode == REACT_MODE_NONE ? nullptr : &unit);
    EXPECT_EQ(combat->mReactionMode, mode == REACT_MODE_NONE ? 0 : mode);
    ++index;
  }
}

TEST_F(UnitTest, AUnitWalksItsRouteTileByTile) {
  CUnit& unit = Make(0, 0, 20, 20, 4);
  unit.mScript = Script("FUNCTION MOVE_FROM_TILE_CALLBACK(ME)\n{\n  Record(ME)\n  RETURN 0\n}\n");
  ASSERT_EQ(combat->SetRoute(unit, 22, 22, false, false, -1, OCCUPANCY_BLOCK, false, 1), 12);
  combat->mActingUnit = nullptr;
  Ticks(unit, 1);
  EXPECT_EQ(combat->mActingUnit, &unit);
  EXPECT_EQ(combat->mReactionMode, 1);
  for (int i = 0; i < 200 && unit.HasRoute(); ++i) Ticks(unit, 1);
  EXPECT_FALSE(unit.HasRoute());
  EXPECT_EQ(unit.mTileX, 22);
  EXPECT_EQ(unit.mTileY, 22);
  EXPECT_EQ(map.GetTile(22, 22).unit, &unit);
  EXPECT_EQ(map.GetTile(20, 20).unit, nullptr);
  // The callback runs on leaving every tile but the last.
  EXPECT_EQ(handler.calls.size(), 2u);
  Ticks(unit, 60);
  for (std::uint32_t i = 0; i < 4; ++i) {
    TFormationOffset place = unit.FormationPlace(i, 22, 22);
    EXPECT_EQ(unit.mMen[i].x, 22 * 64 + place.x);
    EXPECT_EQ(unit.mMen[i].y, 22 * 64 + place.y);
  }
}

TEST_F(UnitTest, AStepOntoAnOccupiedTileCancelsTheRouteWithARefund) {
  CUnit& unit = Make(0, 0, 20, 20, 1);
  ASSERT_EQ(combat->SetRoute(unit, 23, 20, false, false, -1, OCCUPANCY_IGNORE, false, 255), 12);
  Make(1, 0, 22, 20, 1);   // arrives on the way after the route was planned
  for (int i = 0; i < 200 && unit.HasRoute(); ++i) Ticks(unit, 1);
  EXPECT_EQ(unit.mTileX, 21);
  EXPECT_EQ(unit.GetSquadDef(esaAP), 20 + 8);
}

TEST_F(UnitTest, KillingTheLastManCountsACasualtyAndLeavesAWreck) {
  CScriptInstance* campaign = Script("FUNCTION KILL_CALLBACK(SIDE, ID)\n{\n  Record(1, SIDE, ID)\n}\n");
  battle.campaign = campaign;
  CUnit& tank = Make(1, 3, 25, 25, 2, 1);
  tank.mScript = Script("FUNCTION KILL_CALLBACK(ID, SIDE)\n{\n  Record(2, SIDE, ID)\n}\n");
  combat->mLosRequest = 0;

  tank.KillMen(1);   // one of two
  EXPECT_EQ(tank.mDead, 0);
  EXPECT_EQ(tank.mMen[0].Life(), MAN_DYING);
  EXPECT_TRUE(handler.calls.empty());

  tank.KillMen(0xFF);
  EXPECT_EQ(tank.mDead, 1);
  EXPECT_EQ(tank.mMen[1].Life(), MAN_DYING);
  EXPECT_EQ(combat->mCasualtiesByType[1][1], 1);
  EXPECT_EQ(combat->mCasualtiesByTemplate[1][1], 1);
  EXPECT_EQ(handler.calls, (std::vector<std::vector<std::int32_t>>{{1, 1, 1003}, {2, 1, 1003}}));
  EXPECT_EQ(battle.released, std::vector<std::int32_t>{1003});
  EXPECT_EQ(combat->mLosRequest, 1);
  MapTile& tile = map.GetTile(25, 25);
  EXPECT_EQ(tile.unit, nullptr);
  EXPECT_EQ(tile.wreck, &tank);
  EXPECT_EQ(tile.terrain, MAX_TERRAIN_TYPES + 0);   // the wreck row of open ground
  EXPECT_EQ(tank.mRemoved, 0);

  // A dead unit is not counted twice.
  tank.KillMen(0xFF);
  EXPECT_EQ(combat->mCasualtiesByType[1][1], 1);
  EXPECT_EQ(handler.calls.size(), 2u);
}

TEST_F(UnitTest, WhereTheDeadGo) {
  // A unit that does not block stays on its tile.
  CUnit& walker = Make(0, 0, 20, 20, 1, 0);
  walker.KillMen(1);
  EXPECT_EQ(map.GetTile(20, 20).unit, &walker);
  EXPECT_EQ(map.GetTile(20, 20).wreck, nullptr);
  EXPECT_EQ(combat->mCasualtiesByType[0][0], 1);

  // A blocking unit on a tile that already holds a wreck is taken off the map.
  CUnit& first = Make(1, 0, 22, 20, 1, 1);
  first.KillMen(1);
  CUnit& second = Make(1, 1, 23, 20, 1, 1);
  second.Remove(0);
  second.mTileX = 22;
  map.GetTile(22, 20).unit = &second;
  second.KillMen(1);
  EXPECT_EQ(second.mRemoved, 1);
  EXPECT_EQ(map.GetTile(22, 20).wreck, &first);
  EXPECT_EQ(map.GetTile(22, 20).unit, nullptr);

  // Men of a carried unit die at once, and the unit goes with them.
  CUnit& carried = Make(0, 1, 24, 20, 2, 0);
  carried.mCarrier = 0;
  carried.KillMen(3);
  EXPECT_EQ(carried.mMen[0].Life(), MAN_DEAD);
  EXPECT_EQ(carried.mMen[1].Life(), MAN_DEAD);
  EXPECT_EQ(carried.mRemoved, 1);
  EXPECT_EQ(combat->mCasualtiesByTemplate[0][0], 2);
}

TEST_F(UnitTest, ReviveBringsMenBackToTheirPlaces) {
  SetAnims(0, {Anim("WAIT01", 10), Anim("DIE01", 10)});
  CUnit& unit = Make(0, 0, 20, 20, 2);
  unit.KillMen(2);
  unit.mMen[1].state |= 0x10;   // user set 1
  unit.mMen[1].x += 100;
  unit.Revive(2);
  EXPECT_TRUE(unit.mMen[1].IsNormal());
  EXPECT_EQ(unit.mMen[1].UserSet(), 1u);
  TFormationOffset place = unit.FormationPlace(1, 20, 20);
  EXPECT_EQ(unit.mMen[1].x, 20 * 64 + place.x);
  EXPECT_EQ(unit.mMen[1].anim, 0);

  // A dead unit is not revived.
  unit.KillMen(3);
  unit.Revive(3);
  EXPECT_EQ(unit.mDead, 1);
}

TEST_F(UnitTest, TheRemovalCountdownTakesTheUnitOff39TicksLater) {
  CUnit& unit = Make(0, 0, 20, 20, 1);
  unit.Remove(2);
  EXPECT_EQ(map.GetTile(20, 20).unit, nullptr);
  combat->mIdle = 0;
  for (int i = 0; i < 38; ++i) unit.Update();
  EXPECT_EQ(unit.mRemoved, 0);
  unit.Update();
  EXPECT_EQ(unit.mRemoved, 1);
}

class UnitAnimTest : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    SetAnims(0, {Anim("WAIT01", 4), Anim("WAIT02", 4), Anim("MOVE01", 6), Anim("MOVE02", 6, 0x21),
                 Anim("FIRE01", 3), Anim("DIE01", 5)});
  }
  enum { WAIT01, WAIT02, MOVE01, MOVE02, FIRE01, DIE01 };
};

TEST_F(UnitAnimTest, VariantsAreChosenByTheTickRandomNumber) {
  CUnit& unit = Make(0, 0, 20, 20, 2);
  // Tick 0 gives 38: man 0 takes (38 + 99 * 199) % 2 = 1, man 1 (38 + 100 * 199) % 2 = 0.
  battle.tick = 0;
  EXPECT_EQ(unit.PickManAnim("WAIT", 0), WAIT02);
  EXPECT_EQ(unit.PickManAnim("wait", 1), WAIT01);
  // Tick 1 gives 41.
  battle.tick = 1;
  EXPECT_EQ(unit.PickManAnim("WAIT", 0), WAIT01);
  // Without a battle the first of the best is taken.
  context.context.battle = nullptr;
  EXPECT_EQ(unit.PickManAnim("WAIT", 0), WAIT01);
  context.context.battle = &battle;
  // No order name: the man's own family.
  unit.mMen[0].anim = FIRE01;
  EXPECT_EQ(unit.PickManAnim(nullptr, 0), FIRE01);
  // A family with no member, or an empty table, gives nothing.
  EXPECT_EQ(unit.PickManAnim("ASSAULT", 0), -1);
  CUnit& bare = Make(1, 0, 25, 25, 1, 1);
  EXPECT_EQ(bare.PickManAnim("WAIT", 0), -1);
  EXPECT_FALSE(bare.SetManAnim(0, 0, true));
  EXPECT_EQ(bare.mMen[0].anim, 0);
}

TEST_F(UnitAnimTest, TheWalkAndTheWaitAreChosenForEachGroundAndUserSetAndFromTheTableInForce) {
  // The waits fit user sets 0 and 1, the walks open ground and woods.
  SetAnims(0, {Anim("WAIT01", 4, 0x11), Anim("WAIT02", 4, 0x12), Anim("MOVE01", 6, 0x1F), Anim("MOVE02", 6, 0x2F)});
  gTerrain.rows[1].animSet = 1;   // woods: terrain bit 32
  CUnit& unit = Make(0, 0, 20, 20, 1);
  struct {
    std::uint8_t userSet, terrain;
    std::int32_t wait, walk;
  } const cases[] = {{0, 0, 0, 2}, {1, 0, 1, 2}, {0, 1, 0, 3}, {1, 1, 1, 3}};
  // Twice round: a choice kept for one man's ground and set must not answer for another's.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "user set " << int{c.userSet} << " terrain " << int{c.terrain});
      TMan& man = unit.mMen[0];
      man.state = static_cast<std::uint8_t>((man.state & ~MAN_USER_SET_BITS) | (c.userSet << 4));
      map.GetTile(20, 20).terrain = c.terrain;
      EXPECT_EQ(unit.PickManAnim("WAIT", 0), c.wait);
      EXPECT_EQ(unit.PickManAnim("move", 0), c.walk);
      // The man's own tick asks by kind, not by name, and must come to the same choice.
      EXPECT_EQ(unit.PickStandAnim(CUnit::kWait, 0), c.wait);
      EXPECT_EQ(unit.PickStandAnim(CUnit::kWalk, 0), c.walk);
    }
  }
  // A table given in place of the first is chosen from, not the choices of the first.
  SetAnims(0, {Anim("FIRE01", 3), Anim("WAIT03", 4, 0x11)});
  unit.mMen[0].state &= static_cast<std::uint8_t>(~MAN_USER_SET_BITS);
  map.GetTile(20, 20).terrain = 0;
  EXPECT_EQ(unit.PickManAnim("WAIT", 0), 1);
  EXPECT_EQ(unit.PickManAnim("MOVE", 0), -1);
  EXPECT_EQ(unit.PickStandAnim(CUnit::kWait, 0), 1);
  EXPECT_EQ(unit.PickStandAnim(CUnit::kWalk, 0), -1);
}

TEST_F(UnitAnimTest, TheGroundChoosesTheBestFittingVariant) {
  gTerrain.rows[1].animSet = 1;   // woods: terrain bit 32
  map.GetTile(20, 20).terrain = 1;
  CUnit& unit = Make(0, 0, 20, 20, 1);
  EXPECT_EQ(unit.PickManAnim("MOVE", 0), MOVE02);
  ASSERT_TRUE(unit.SetManAnim(0, MOVE02, false));
  // A walking man whose ground changes takes the variant that fits.
  map.GetTile(20, 20).terrain = 0;
  unit.mMen[0].frame = 2;
  combat->mIdle = 0;
  unit.mMen[0].countdown[0] = 2;
  unit.Update();
  EXPECT_EQ(unit.mMen[0].anim, MOVE01);
  gTerrain.rows[1].animSet = 0;
}

// The unit keeps the ground its men stand on from tick to tick; a change of the tile's terrain,
// or the men's move to another tile, is seen at the next tick all the same.
TEST_F(UnitAnimTest, AUnitThatStandsStillSeesItsGroundChangeAtTheNextTick) {
  gTerrain.rows[1].animSet = 1;   // woods: terrain bit 32
  map.GetTile(20, 20).terrain = 0;
  map.GetTile(21, 20).terrain = 1;
  CUnit& unit = Make(0, 0, 20, 20, 1);
  CUnit& beside = Make(0, 1, 21, 20, 1);
  combat->mIdle = 0;
  ASSERT_TRUE(unit.SetManAnim(0, MOVE01, true));
  ASSERT_TRUE(beside.SetManAnim(0, MOVE02, true));
  // A tick of a walking man in the middle of his walk: his walk fits his ground, or gives way
  // to the variant that does.
  auto walk = [&](CUnit& who) {
    who.mMen[0].frame = 2;
    who.mMen[0].countdown[0] = 2;
    who.Update();
    return static_cast<std::int32_t>(who.mMen[0].anim);
  };
  const struct {
    const char* what;
    std::function<void()> change;
    std::int32_t walk, besideWalk;
  } steps[] = {
      {"open ground, woods beside", [] {}, MOVE01, MOVE02},
      {"nothing changed", [] {}, MOVE01, MOVE02},
      {"his tile turned to woods", [&] { map.GetTile(20, 20).terrain = 1; }, MOVE02, MOVE02},
      {"the tile beside cleared", [&] { map.GetTile(21, 20).terrain = 0; }, MOVE02, MOVE01},
      {"his tile cleared too", [&] { map.GetTile(20, 20).terrain = 0; }, MOVE01, MOVE01},
      {"the tile beside wooded again", [&] { map.GetTile(21, 20).terrain = 1; }, MOVE01, MOVE02},
      {"he stepped onto the woods beside",
       [&] {
         unit.mMen[0].x = unit.mMen[0].targetX = 21 * 64 + 10;
         unit.mMen[0].y = unit.mMen[0].targetY = 20 * 64 + 10;
       },
       MOVE02, MOVE02},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(walk(unit), s.walk);
    EXPECT_EQ(walk(beside), s.besideWalk);
  }
  gTerrain.rows[1].animSet = 0;
}

TEST_F(UnitAnimTest, EachMansGroundIsHisOwnTilesWhereverHeStands) {
  // Men of one unit on the corners of neighbouring tiles, woods on (20, 20) alone: those on it
  // take the woods walk, those a step across a tile edge, along either axis, keep the open one.
  // Each man on the woods comes right after one on open ground in the same row, or column.
  gTerrain.rows[1].animSet = 1;   // woods: terrain bit 32
  CUnit& unit = Make(0, 0, 20, 20, 5);
  struct {
    std::int32_t x, y;
    std::int32_t walk;
  } const men[] = {{21 * 64, 20 * 64 + 63, MOVE01},
                   {20 * 64 + 63, 20 * 64, MOVE02},
                   {21 * 64, 21 * 64, MOVE01},
                   {20 * 64, 21 * 64, MOVE01},
                   {20 * 64, 20 * 64 + 63, MOVE02}};
  for (std::uint32_t i = 0; i < 5; ++i) {
    TMan& man = unit.mMen[i];
    man.x = man.targetX = men[i].x;
    man.y = man.targetY = men[i].y;
    ASSERT_TRUE(unit.SetManAnim(i, MOVE01, true));
    man.frame = 2;
    man.countdown[0] = 2;
  }
  map.GetTile(20, 20).terrain = 1;
  combat->mIdle = 0;
  unit.Update();
  for (std::uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "man " << i);
    EXPECT_EQ(unit.mMen[i].anim, men[i].walk);
  }
  map.GetTile(20, 20).terrain = 0;
  gTerrain.rows[1].animSet = 0;
}

TEST_F(UnitAnimTest, ARunningVariantOfTheSameFamilyFinishesFirst) {
  CUnit& unit = Make(0, 0, 20, 20, 1);
  ASSERT_TRUE(unit.SetManAnim(0, WAIT01, true));
  unit.mMen[0].frame = 1;
  EXPECT_FALSE(unit.SetManAnim(0, WAIT02, false));
  EXPECT_TRUE(unit.SetManAnim(0, FIRE01, false));
  EXPECT_EQ(unit.mMen[0].frame, 0);
  unit.mMen[0].frame = 1;
  EXPECT_TRUE(unit.SetManAnim(0, FIRE01, true));
}

TEST_F(UnitAnimTest, MenWalkWhileMovingAndWaitAfterwards) {
  CUnit& unit = Make(0, 0, 20, 20, 1);
  unit.mMen[0].targetX += 30;
  Ticks(unit, 1);
  EXPECT_EQ(unit.mMen[0].anim, MOVE01);
  Ticks(unit, 12);
  // Arrived; the walk is held two ticks, then he waits.
  Ticks(unit, 2);
  EXPECT_TRUE(unit.mMen[0].anim == WAIT01 || unit.mMen[0].anim == WAIT02);
}

TEST_F(UnitAnimTest, TheChainPlaysItsStepsInTurn) {
  CUnit& unit = Make(0, 0, 20, 20, 2);
  combat->mIdle = 0;
  TVizItem fire, die;
  fire.Type = die.Type = VIZ_UNIT_ANIM;
  std::strcpy(fire.animName, "FIRE");
  fire.Mask = 3;
  std::strcpy(die.animName, "DIE");
  die.Mask = 1;
  unit.QueueAction(&fire);
  unit.QueueAction(&die);
  EXPECT_EQ(unit.GetCurrentViz(), &fire);
  EXPECT_EQ(unit.mMen[0].anim, FIRE01);
  EXPECT_EQ(unit.mMen[1].anim, FIRE01);
  unit.Update();
  unit.Update();
  EXPECT_EQ(fire.done, 0);
  unit.Update();   // three frames played
  EXPECT_EQ(fire.done, 1);
  EXPECT_EQ(unit.GetCurrentViz(), &die);
  EXPECT_EQ(unit.mMen[0].anim, DIE01);
  EXPECT_NE(unit.mMen[1].anim, DIE01);
  EXPECT_EQ(die.Mask, 1);

  // A step no man can play (no such family) finishes at once; the men keep their animation.
  TVizItem odd;
  odd.Type = VIZ_UNIT_ANIM;
  std::strcpy(odd.animName, "ASSAULT");
  odd.Mask = 3;
  unit.mChainHead = nullptr;
  unit.QueueAction(&odd);
  EXPECT_EQ(odd.done, 1);
  EXPECT_EQ(odd.Mask, 0);
  EXPECT_EQ(unit.mMen[0].anim, DIE01);
  EXPECT_EQ(unit.GetCurrentViz(), nullptr);
}

TEST_F(UnitAnimTest, AStepThatEndsInOneMansTickTurnsTheMenAfterHimThatTick) {
  CUnit& unit = Make(0, 0, 20, 20, 2);
  combat->mIdle = 0;
  ASSERT_TRUE(unit.SetManAnim(1, WAIT01, true));
  TVizItem fire, face;
  fire.Type = VIZ_UNIT_ANIM;
  std::strcpy(fire.animName, "FIRE");
  fire.Mask = 1;
  face.Type = VIZ_TURN_TO_FACE;
  face.x = 25;
  face.y = 20;
  unit.QueueAction(&fire);
  unit.QueueAction(&face);
  unit.Update();
  unit.Update();
  EXPECT_EQ(unit.GetCurrentViz(), &fire);
  EXPECT_EQ(unit.mMen[1].targetHeading, 0);
  // Man 0's shot ends on the third tick and the turn step heads the chain: man 1, still in
  // the middle of his wait, turns to it in the same tick, as man 0 does.
  unit.Update();
  EXPECT_EQ(unit.GetCurrentViz(), &face);
  for (std::uint32_t i = 0; i < 2; ++i) {
    const TMan& man = unit.mMen[i];
    EXPECT_EQ(man.targetHeading, VectorToHeading(25 * 64 + 32 - man.x, 20 * 64 + 32 - man.y)) << "man " << i;
  }
  EXPECT_EQ(unit.mMen[1].frame, 3);
}

TEST_F(UnitAnimTest, NoWaitAndHoldStepsFinishAtOnce) {
  CUnit& unit = Make(0, 0, 20, 20, 1);
  combat->mIdle = 0;
  TVizItem quick, held, after;
  quick.Type = held.Type = after.Type = VIZ_UNIT_ANIM;
  std::strcpy(quick.animName, "FIRE");
  quick.Mask = 1;
  quick.endFrame = 1;
  std::strcpy(held.animName, "DIE");
  held.Mask = -1;
  after.Type = VIZ_TURN_TO_FACE;
  after.x = 20;
  after.y = 25;
  unit.QueueAction(&quick);
  EXPECT_EQ(quick.done, 1);
  unit.QueueAction(&held);
  EXPECT_EQ(held.done, 1);
  EXPECT_EQ(unit.mHold, 1);
  EXPECT_EQ(unit.mMen[0].anim, DIE01);
  // Held: the last frame stays.
  for (int i = 0; i < 8; ++i) unit.Update();
  EXPECT_EQ(unit.mMen[0].anim, DIE01);
  EXPECT_EQ(unit.mMen[0].frame, 4);

  // Turning to face a tile due south (heading 0) from heading 90.
  unit.mMen[0].heading = unit.mMen[0].targetHeading = 90;
  unit.QueueAction(&after);
  for (int i = 0; i < 20 && !after.done; ++i) unit.Update();
  EXPECT_EQ(after.done, 1);
  EXPECT_EQ(unit.mMen[0].heading, 0);
}

TEST_F(UnitAnimTest, TheAmbientSampleListOfTheMensAnimation) {
  CSquadTemplate& squad = arena->GetSquadTemplate(0);
  squad.mAnims[FIRE01].ambientCount = 2;
  squad.mAnims[FIRE01].ambient[0] = 5;
  squad.mAnims[FIRE01].ambient[1] = 7;
  CUnit& unit = Make(0, 0, 20, 20, 2);
  EXPECT_FALSE(unit.ManTemplateListHas(5));
  EXPECT_EQ(unit.PickManTemplateListEntry(), -1);
  // A dead man's animation counts only when no living man has a list.
  unit.mMen[0].anim = FIRE01;
  unit.mMen[0].SetLife(MAN_DEAD);
  EXPECT_TRUE(unit.ManTemplateListHas(7));
  EXPECT_FALSE(unit.ManTemplateListHas(6));
  SetRandomSeed(0);
  EXPECT_EQ(unit.PickManTemplateListEntry(), 5);   // the shared generator's first value, 38
  EXPECT_EQ(unit.PickManTemplateListEntry(), 7);   // then 7719
}

TEST_F(UnitAnimTest, FacingJitterUsesTheDeathAngle) {
  CUnit& tank = Make(1, 2, 20, 20, 1, 1);
  tank.mMen[0].heading = 100;
  battle.tick = 0;
  // (38 + unit index 2) % 60 - 30 = 10
  tank.JitterManFacing(0);
  EXPECT_EQ(tank.mMen[0].heading, 110);
  EXPECT_EQ(tank.mMen[0].targetHeading, 110);
  tank.mHasTurret = 1;
  tank.JitterManFacing(0);
  EXPECT_EQ(tank.mMen[0].turretHeading, 10);
  EXPECT_EQ(tank.mMen[0].heading, 110);
}

TEST_F(UnitTest, AttributesByName) {
  CUnit& unit = Make(0, 0, 20, 20, 1);
  unit.SetAttrib("speed", 123);
  EXPECT_EQ(unit.GetSquadDef(esaSpeed), 123);
  EXPECT_EQ(unit.GetAttrib("SPEED"), 123);
  EXPECT_EQ(unit.GetAttrib("NoSuchThing"), 0);
  unit.SetAttrib("NoSuchThing", 5);
  EXPECT_FATAL(unit.GetSquadDef(esaCost), "attrib > esaREQUIRED && \"GetSquadDef\"");
}

}  // namespace
