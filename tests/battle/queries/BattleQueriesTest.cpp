/*
 * Sets fields of a small battle directly and compares what its query methods then answer. Within a
 * test the state carries over from one expectation to the next, so the order of the assignments
 * matters. The last test needs no battle and checks the math functions against fixed numbers.
 */
#include "battle/UnitsFixture.h"
#include "battle/queries/BattleMath.h"
#include "battle/state/BattleStateAccess.h"

#include <gtest/gtest.h>

#include <string>

namespace battletest {
namespace {

class BattleQueriesTest : public UnitsFixture {};

TEST_F(BattleQueriesTest, GetUnitNamesOnlyUnitsOfTheSides) {
  CSide& side = battle->GetSide(1);
  // Rows of 30 tiles from column 16, row 20 keep the units apart: unit 63 stands on column 19, row
  // 22.
  for (std::uint32_t i = 0; i < MAX_UNITS_PER_SIDE; ++i) Unit(1, i, 0, 16 + static_cast<std::int32_t>(i % 30), 20 + static_cast<std::int32_t>(i / 30));
  EXPECT_EQ(battle->GetUnit(1063), &side.mUnits[63]);
  EXPECT_EQ(battle->GetUnit(1064), nullptr);   // index 64 is never a unit
  EXPECT_EQ(battle->GetUnit(-1), nullptr);
  EXPECT_EQ(battle->GetUnit(2000), nullptr);
  EXPECT_EQ(battle->GetUnit(0), nullptr);       // side 0 has none
  EXPECT_EQ(side.mUnits[7].GetId(), 1007);
}

TEST_F(BattleQueriesTest, IdleBlockedAndEndOfTurnFollowQueuesReactionsAndRoutes) {
  CUnit& unit = Made(0, "SCOUT", 20, 20);
  ScreenState(battle).mSelectedUnit = 0;
  struct TCase {
    const char* name;
    std::uint32_t reactions;
    int queue0;     // -1 empty, else the type of its head
    int queue1;
    bool route;
    bool idle, blocked, canEnd;
  };
  // A wait on move at the head of either queue makes the manager idle even with a reaction or a
  // delay outstanding, yet input stays blocked and the turn cannot end. A route of the selected
  // unit blocks both too, without making the manager busy.
  const TCase cases[] = {
      {"nothing", 0, -1, -1, false, true, false, true},
      {"a reaction", 1, -1, -1, false, false, true, false},
      {"a reaction, wait on move at queue 0", 1, VIZ_WAIT_ON_MOVE, -1, false, true, true, false},
      {"a delay", 0, VIZ_DELAY, -1, false, false, true, false},
      {"a delay and a wait on move", 0, VIZ_DELAY, VIZ_WAIT_ON_MOVE, false, true, true, false},
      {"the selected unit moving", 0, -1, -1, true, true, true, false},
  };
  for (const TCase& c : cases) {
    // Fresh queues for each row: a wait on move left from the row before would make a lone delay
    // count as idle.
    battle->Viz().CreateVizQueues();
    ScreenState(battle).mReactionCount = c.reactions;
    for (int q = 0; q < 2; ++q) {
      int type = q == 0 ? c.queue0 : c.queue1;
      if (type == VIZ_WAIT_ON_MOVE) battle->Viz().GetVizQueue(static_cast<std::uint32_t>(q))->AddWaitOnMove(0);
      if (type == VIZ_DELAY) battle->Viz().GetVizQueue(static_cast<std::uint32_t>(q))->AddDelay(3);
    }
    TRouteStep step{21, 20, 4, 4};
    unit.SetRoute(c.route ? &step : nullptr, c.route ? 1 : 0);
    EXPECT_EQ(battle->IsActionManagerIdle(false), c.idle) << c.name;
    EXPECT_EQ(battle->IsInputBlocked(), c.blocked) << c.name;
    EXPECT_EQ(battle->CanEndTurn(), c.canEnd) << c.name;
    EXPECT_EQ(battle->IsAnyUnitMoving(), c.route) << c.name;
  }

  // The computer's turn blocks input, except in co-operative play on hold.
  battle->Viz().CreateVizQueues();
  ScreenState(battle).mReactionCount = 0;
  // The last row left the unit on a route, which blocks input by itself; cleared, only the side to
  // move is left to block it.
  unit.SetRoute(nullptr, 0);
  ScreenState(battle).mSideToMove = 1;
  EXPECT_TRUE(battle->IsInputBlocked());
  seams.game.mode = GAME_MODE_COOP;
  ScreenState(battle).mCoopHold = 1;
  EXPECT_FALSE(battle->IsInputBlocked());
  ScreenState(battle).mNetworkState = 2;
  EXPECT_FALSE(battle->CanEndTurn());
}

TEST_F(BattleQueriesTest, NextSelectableUnitSkipsWhatCannotBeOrdered) {
  CUnit& a = Made(0, "SCOUT", 20, 20);
  CUnit& dead = Made(0, "SCOUT", 21, 20);
  dead.KillMen(0xFF);
  CUnit& acted = Made(0, "SCOUT", 22, 20);
  acted.mActed = 1;
  CUnit& border = *battle->CreateUnit(0, Template("SCOUT"), 5, 5, 0, 0, -1, -1, 0);
  CUnit& carried = *battle->CreateUnit(0, Template("SCOUT"), 20, 20, 0, 0, -1, -1, 0);
  // The carrier's index is 0 here, so 0 has to count as a real carrier.
  carried.mCarrier = a.mIndex;
  (void)border;

  ScreenState(battle).mSelectedUnit = 0;
  EXPECT_EQ(battle->NextSelectableUnit(0), 0);    // the only one: the selected unit itself
  EXPECT_EQ(battle->NextSelectableUnit(1), 2);    // bit 0 takes units that acted
  // The search starts after unit 2, passes units 3 and 4 and wraps round to unit 0.
  EXPECT_EQ(battle->NextSelectableUnit(1, 0, 2), 0);
  EXPECT_EQ(battle->NextSelectableUnit(0, 1), -1);
  a.mRemoved = 1;
  EXPECT_EQ(battle->NextSelectableUnit(0), -1);

  // Co-operative play: only this player's units.
  a.mRemoved = 0;
  a.mTeam = 1;
  seams.game.mode = GAME_MODE_COOP;
  ScreenState(battle).mLocalCoopSlot = 0;
  EXPECT_EQ(battle->NextSelectableUnit(1), 2);
  ScreenState(battle).mLocalCoopSlot = 1;
  EXPECT_EQ(battle->NextSelectableUnit(0), 0);
}

TEST_F(BattleQueriesTest, LoadedUnitsAndCarrierReferences) {
  CUnit& tank = Made(1, "TANK", 20, 20);
  CUnit& scout = *battle->CreateUnit(1, Template("SCOUT"), 20, 20, 0, 0, -1, -1, 0);
  EXPECT_EQ(battle->FindLoadedUnit(tank), nullptr);
  scout.mCarrier = tank.mIndex;
  EXPECT_EQ(battle->FindLoadedUnit(tank), &scout);
  // A carried unit's reference is not zero even though its carrier has index 0, which leaves 0 to
  // mean not carried.
  EXPECT_EQ(battle->RemapCarrier(scout), 1u << 24 | 1u);
  EXPECT_EQ(battle->RemapCarrier(tank), 0u);
  battle->KillLoadedUnits(tank);
  EXPECT_TRUE(scout.mDead);
  EXPECT_TRUE(scout.mRemoved);   // a carried unit goes at once
  EXPECT_FALSE(tank.mDead);
  // The scout is dead and removed by now and is still found by its reference.
  scout.mReference = 77;
  EXPECT_EQ(battle->FindUnitBySavedRef(77), &scout);
  EXPECT_EQ(battle->FindUnitBySavedRef(78), nullptr);
}

TEST_F(BattleQueriesTest, SetCoopSideReadsTheMultiplayerText) {
  struct TCase {
    std::int32_t mode;
    const char* text;
    std::int32_t lobbySide;
    std::int32_t expected;
  };
  // Co-operative play gives side 0 whatever the text says. Otherwise the text names a side and its
  // player: the local name, compared without case, gives that side, another name gives the
  // opposite one, and an empty text the lobby's side.
  const TCase cases[] = {
      {GAME_MODE_COOP, "1=anna", 1, 0},
      {GAME_MODE_VERSUS, "1=ANNA", 0, 1},
      {GAME_MODE_VERSUS, "1=bert", 0, 0},
      {GAME_MODE_VERSUS, "0=bert", 0, 1},
      {GAME_MODE_VERSUS, "", 1, 1},
  };
  seams.lobby.localName = "Anna";
  for (const TCase& c : cases) {
    seams.game.mode = c.mode;
    ScreenState(battle).mSetup.sourceText = c.text;
    seams.lobby.localSide = c.lobbySide;
    // No expected side is -5, so a call that left the field alone would fail.
    ScreenState(battle).mPlayingAs = -5;
    battle->SetCoopSide();
    EXPECT_EQ(ScreenState(battle).mPlayingAs, c.expected) << c.text;
  }
}

TEST(BattleMathTest, HeadingsColoursAndAngles) {
  // Heading 0 points along y and 90 along x, with length 64: 64 * cos 30 = 55.4 gives 55. Full
  // turns drop out, so 570 and -150 equal 210.
  const std::int32_t headings[][3] = {{0, 0, 64},     {30, 32, 55},    {45, 45, 45},   {90, 64, 0},
                                      {150, 32, -55}, {210, -32, -55}, {-150, -32, -55}, {570, -32, -55}};
  for (const auto& h : headings) {
    KernelHeadingVector v = HeadingToVector(h[0]);
    EXPECT_EQ(v.x, h[1]) << h[0];
    EXPECT_EQ(v.y, h[2]) << h[0];
  }
  const std::int32_t angles[][2] = {{180, 180}, {181, -179}, {-180, -180}, {-181, 179}, {0, 0}};
  for (const auto& a : angles) EXPECT_EQ(NormalizeAngle180(a[0]), a[1]) << a[0];
  // Health is held to 0..100, running from red through yellow at 50 to green: 25 gives a green
  // part of 255 * 25 / 50 = 127, or 0x7F.
  EXPECT_EQ(HealthColour(-5), 0x40FF0000u);
  EXPECT_EQ(HealthColour(25), 0x40FF7F00u);
  EXPECT_EQ(HealthColour(50), 0x40FFFF00u);
  EXPECT_EQ(HealthColour(100), 0x4000FF00u);
  EXPECT_EQ(HealthColour(250), 0x4000FF00u);
  // The top byte is kept and the others scale by n / 255: 0x80 * 128 / 255 gives 64, or 0x40.
  EXPECT_EQ(ScaleColour(0x80FF8040u, 255, 128, 0), 0x80FF4000u);
}

}  // namespace
}  // namespace battletest
