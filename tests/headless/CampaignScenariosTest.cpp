// The Orchard and the Ridge of data/ set up as a battle: where each side's units stand and in
// what state, the objectives the scenario declares, the force bought from the points, the
// deployment zones, the hour, and the reinforcement groups arriving on their half-turns.
#include "battle/state/BattleStateAccess.h"
#include "headless/DataRoot.h"
#include "tools/headless/HeadlessBattle.h"

#include "battle/BattleDisplay.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using headlesstest::DataRoot;

struct TObjective {
  std::int32_t x, y, value, owner;
};

struct TPlaced {
  std::int32_t id;
  const char* squad;
  std::int32_t x, y;
  std::int32_t status;
};

struct TArrival {
  std::int32_t side;
  std::int32_t group;        // the placements' group, 1 and up
  std::int32_t turn;
  std::int32_t unitId;       // a unit of the group, made when it arrives
  std::int32_t passengerId;  // the unit it carries, or -1
};

struct TScenarioCase {
  const char* scenario;
  std::int32_t turnLimit;
  std::int32_t defender;
  std::int32_t startMinutes;
  std::vector<TObjective> objectives;
  std::vector<TPlaced> placed;
  std::vector<TArrival> arrivals;
  std::int32_t deployX;  // a playable column inside side 0's deployment zone; the zone ends before deployEnd
  std::int32_t deployEnd;
  std::int32_t side0Cost;  // the template cost of side 0's force on the map at the start
};

constexpr std::int32_t B = MAP_BORDER;

const TScenarioCase kCases[] = {
    {"ORCHARD",
     10,
     0,
     540,
     {{B + 12, B + 18, 3, 0}, {B + 23, B + 11, 2, 0}},
     {{0, "VR_COMMAND", B + 12, B + 19, 0},
      {3, "VR_MG", B + 21, B + 12, 0},
      {1000, "KS_COMMAND", B + 31, B + 18, 0},
      {1006, "KS_CARRIER", B + 34, B + 10, 0}},
     {{0, 1, 3, 4, 5}, {1, 2, 4, 1009, -1}},
     5,
     20,
     50 + 60 + 60 + 55},
    {"RIDGE",
     14,
     1,
     18 * 60 + 30,
     {{B + 29, B + 24, 4, 1}, {B + 38, B + 24, 2, 1}, {B + 42, B + 20, 2, 1}},
     {{0, "VR_TANK", B + 4, B + 20, 0},
      {7, "VR_MORTAR", B + 3, B + 24, 0},
      {1000, "KS_RIFLES", B + 29, B + 14, -1},
      {1002, "KS_MG", B + 30, B + 22, -1},
      {1006, "KS_COMMAND", B + 42, B + 18, -1},
      {1007, "KS_ATROCKET", B + 28, B + 19, -1}},
     {{1, 1, 6, 1008, 1009}},
     2,
     16,
     2 * 160 + 3 * 60 + 50 + 55 + 60},
};

std::int32_t UniversalArray(CBattleDisplay& battle, const char* name, std::int32_t i) {
  return ScreenState(battle).mUniversalArrays[i].GetGlobal(name);
}

bool OnMap(const CUnit& unit) { return !unit.mDead && !unit.mRemoved && !unit.IsCarried(); }

TEST(CampaignScenarios, SetUpWithTheirPlacementsObjectivesAndReinforcements) {
  for (const TScenarioCase& c : kCases) {
    SCOPED_TRACE(c.scenario);
    THeadlessOptions options;
    options.dataFolder = DataRoot();
    options.campaign = "CAMPAIGNS/ASTERVALLEY";
    options.scenario = c.scenario;
    CHeadlessBattle session;
    std::string error;
    ASSERT_TRUE(session.Set(options, error)) << error;
    session.Begin();
    CBattleDisplay& battle = session.Battle();
    CBattleMap& map = *battle.GetMap();

    EXPECT_EQ(ScreenState(battle).mUniversalVars.GetGlobal("TurnLimit"), c.turnLimit);
    EXPECT_EQ(ScreenState(battle).mUniversalVars.GetGlobal("Defender"), c.defender);
    EXPECT_EQ(map.mStartTime, c.startMinutes);
    ASSERT_EQ(ScreenState(battle).mUniversalVars.GetGlobal("ObjCount"), static_cast<std::int32_t>(c.objectives.size()));
    for (std::size_t i = 0; i < c.objectives.size(); ++i) {
      const auto index = static_cast<std::int32_t>(i);
      EXPECT_EQ(UniversalArray(battle, "OBJX", index), c.objectives[i].x) << i;
      EXPECT_EQ(UniversalArray(battle, "OBJY", index), c.objectives[i].y) << i;
      EXPECT_EQ(UniversalArray(battle, "OBJV", index), c.objectives[i].value) << i;
      EXPECT_EQ(UniversalArray(battle, "OBJO", index), c.objectives[i].owner) << i;
    }
    for (const TPlaced& p : c.placed) {
      const CUnit* unit = battle.GetUnit(p.id);
      ASSERT_NE(unit, nullptr) << p.id;
      EXPECT_STREQ(gSideArena->GetSquadTemplateName(unit->mSquadTemplate), p.squad) << p.id;
      EXPECT_EQ(unit->mTileX, p.x) << p.id;
      EXPECT_EQ(unit->mTileY, p.y) << p.id;
      EXPECT_EQ(unit->mStartState, p.status) << p.id;
    }
    // Side 0's force: what stands on the map at the start, within the scenario's points.
    std::int32_t cost = 0;
    const CSide& side0 = battle.GetSide(0);
    for (std::uint32_t i = 0; i < side0.mUnitCount; ++i) {
      const CUnit& unit = side0.mUnits[i];
      if (OnMap(unit)) cost += unit.GetSquadTemplate().mCost;
    }
    EXPECT_EQ(cost, c.side0Cost);
    // Side 0 deploys in the west only.
    EXPECT_EQ(map.GetTileDataByte(B + c.deployX, B + 20, 1), 1);
    EXPECT_EQ(map.GetTileDataByte(B + c.deployEnd, B + 20, 1), 0);

    // Reinforcements: off the map until their side's turn of the group's turn.
    for (const TArrival& a : c.arrivals) {
      // Placement group g arrives with the side's entry g - 1.
      EXPECT_EQ(map.mReinforcements[a.side][a.group - 1].turn, a.turn);
      const CUnit* unit = battle.GetUnit(a.unitId);
      EXPECT_TRUE(!unit || !OnMap(*unit)) << a.unitId << " before its turn";
    }
    std::vector<bool> seen(c.arrivals.size(), false);
    for (std::int32_t frame = 0; frame < 40000 && ScreenState(battle).mHalfTurn <= 2 * 8 + 1; ++frame) {
      if (ScreenState(battle).mPhase == BATTLE_PHASE_DEPLOYMENT || battle.CanEndTurn()) battle.OnEndTurnButton();
      battle.Update(true, true);
      for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
        const TArrival& a = c.arrivals[i];
        const CUnit* unit = battle.GetUnit(a.unitId);
        if (seen[i] || !unit || !OnMap(*unit)) continue;
        seen[i] = true;
        EXPECT_EQ(ScreenState(battle).mHalfTurn, a.side + 2 * a.turn) << a.unitId << " arrives";
        if (a.passengerId >= 0) {
          const CUnit* passenger = battle.GetUnit(a.passengerId);
          ASSERT_NE(passenger, nullptr);
          EXPECT_EQ(passenger->mCarrier, unit->mIndex) << "the carrier comes with its passenger";
        }
      }
    }
    for (std::size_t i = 0; i < c.arrivals.size(); ++i) EXPECT_TRUE(seen[i]) << c.arrivals[i].unitId << " never came";
  }
}

}  // namespace
