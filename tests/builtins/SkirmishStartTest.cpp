// The start of a skirmish, over the real built-ins: the fixture builder (fixtures/SKIRMISH.BSF)
// builds its field through the map built-ins.
#include "BuiltinsTestSupport.h"

#include "battle/UnitsFixture.h"
#include "battle/seams/SkirmishSettings.h"
#include "battle/state/BattleStateAccess.h"
#include "script/ScriptInstance.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace builtinstest {
namespace {

constexpr const char* kCampaign = "CAMPAIGNS/FIX";

class SkirmishStartTest : public battletest::UnitsFixture {
 protected:
  SkirmishStartTest() : UnitsFixture(std::make_unique<CBattleScriptHandler>(TableFile().c_str())) {
    const std::string none = "FUNCTION NOTHING()\n{\nRETURN 0\n}\n";
    testsupport::WriteFileBytes(root + "/CORE/CORE.BSF", none);
    testsupport::WriteFileBytes(root + "/CORE/AI/AI.BSF", none);
    testsupport::WriteFileBytes(root + "/DATA/Battle/scripts/HELPERS.BSF", none);
    // The "SKIRMISH" scenario's own map is open ground with a placement the new map drops.
    CBattleMap map;
    EXPECT_TRUE(map.ResizeMap(48, 48, 0, 0, nullptr, false, 0));
    MapUnitPlacement& old = map.mPlacements[1][map.mPlacementCount[1]++];
    old = MapUnitPlacement{Template("TANK"), 40, 40, 0, 0, -1, 0, 0, 1, 0};
    const std::string scenarios = root + "/" + kCampaign + "/SCENARIOS/";
    testsupport::WriteFileBytes(scenarios + "SKIRMISH.RKM", "");
    std::FILE* file = std::fopen((scenarios + "SKIRMISH.RKM").c_str(), "wb");
    EXPECT_NE(file, nullptr);
    map.Save(file, false);
    std::fclose(file);
    testsupport::WriteFileBytes(scenarios + "SKIRMISH.BSF",
                                testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/builtins/fixtures/SKIRMISH.BSF"));
    seams.game.campaign = kCampaign;
    seams.game.skirmish = true;
    // The game's battle loader.
    seams.game.setUpSkirmish = [this] {
      TBattleSetupRecord record;
      record.scenarioPath = std::string(kCampaign) + "/SCENARIOS/SKIRMISH.RKM";
      record.scenarioName = "SKIRMISH";
      record.headless = true;
      battle->InitBattle(record, false, false);
    };
    ScreenState(battle).mLogStateSizes = false;
  }

  static TSkirmishSettings Settings() {
    TSkirmishSettings s;
    s.skType = 7;
    s.skSt = "GREEN";
    s.skFort = 90;
    s.skOpen = 0x1FF;
    s.skDmg = 0x123;
    s.skCust = 9;
    s.skScen = 5;
    s.skTLim = 0x12345;
    s.skDate = 44 * 12 + 5;
    s.skRein = 1;
    s.skPoints[0][0] = 1000;
    s.skPoints[0][1] = 500;
    s.skPoints[1][0] = 1500;
    s.skPoints[1][1] = 300;
    s.armyNames[0] = "NORTH";
    s.armyNames[1] = "SOUTH";
    return s;
  }

  std::int32_t Global(const char* name) { return ScreenState(battle).mScenarioScript->GetGlobals().GetGlobal(name); }

  static std::vector<std::uint8_t> Bytes(BattleState& store) {
    BattleState copy;
    store.CopyTo(copy);
    return std::vector<std::uint8_t>(copy.GetData(), copy.GetData() + copy.GetDataSize());
  }
};

TEST_F(SkirmishStartTest, TheBuilderGetsTheSettingsPackedAndTheBattleGoesToItsForceSelection) {
  ASSERT_TRUE(battle->StartSkirmish(Settings()));
  EXPECT_EQ(seams.game.starts, (std::vector<std::string>{"load skirmish"}));
  EXPECT_EQ(Global("TYPE"), 7);
  EXPECT_EQ(Global("STYLE"), 1);
  EXPECT_EQ(Global("LAYOUT"), 90 << 24 | 0xFF << 16 | 0x23);
  EXPECT_EQ(Global("RULES"), 1 << 25 | 1 << 24 | 5 << 16 | 0x2345);
  EXPECT_EQ(Global("DATE"), 44 * 12 + 5);
  EXPECT_EQ(Global("ARMY0"), 1);
  EXPECT_EQ(Global("ARMY1"), 1);
  EXPECT_EQ(Global("P0"), 1000);
  EXPECT_EQ(Global("EXTRA0"), 500);
  EXPECT_EQ(Global("P1"), 1500);
  EXPECT_EQ(Global("EXTRA1"), 300);
  EXPECT_EQ(Global("CUSTOM"), 9);

  // The new map holds what the builder made, in the settings' style, and nothing of the old.
  CBattleMap& map = *battle->GetMap();
  EXPECT_STREQ(map.mStyle, "GREEN");
  EXPECT_GT(map.GetHeightAt(24.5f, 24.5f), map.GetHeightAt(40.5f, 40.5f));
  ASSERT_EQ(map.mPlacementCount[0], 4u);
  ASSERT_EQ(map.mPlacementCount[1], 1u);
  EXPECT_EQ(map.mPlacements[1][0].x, 30);
  EXPECT_EQ(map.mPlacements[0][3].team, 3);

  // Single play: the extra points are the force points, spent on the force screen.
  EXPECT_EQ(map.mPoints[0], 500);
  EXPECT_EQ(map.mPoints[1], 300);
  EXPECT_EQ(ScreenState(battle).mForcePoints[0], 500);
  EXPECT_EQ(ScreenState(battle).mForcePhase, 0);
  EXPECT_NE(std::find(seams.ui.calls.begin(), seams.ui.calls.end(), "show Force"), seams.ui.calls.end());

  // The store holds the state the skirmish starts from, the initial state a turn file sends.
  BattleState now;
  battle->StateStore().WriteBattleState(&now);
  EXPECT_EQ(Bytes(battle->StateStore().GetStore()), Bytes(now));

  // A player-against-player game of the lobby clears the lobby bit.
  seams.lobby.onlineVersus = true;
  ASSERT_TRUE(battle->StartSkirmish(Settings()));
  EXPECT_EQ(Global("RULES"), 1 << 24 | 5 << 16 | 0x2345);
}

TEST_F(SkirmishStartTest, MultiplayerStartsAtTheFirstForceStepOnlyWithSomethingToBuy) {
  struct TCase {
    const char* name;
    std::int32_t mode;
    std::int32_t extra0, extra1;
    std::uint8_t forcePhase;
    std::int32_t coopShare;
    bool begins;
  };
  const TCase cases[] = {
      {"co-op with points", GAME_MODE_COOP, 500, 300, 1, 350, false},
      {"versus with points", GAME_MODE_VERSUS, 500, 300, 1, 0, false},
      {"versus without points", GAME_MODE_VERSUS, 0, 0, 0, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    seams.game.mode = c.mode;
    TSkirmishSettings settings = Settings();
    settings.skPoints[0][1] = c.extra0;
    settings.skPoints[1][1] = c.extra1;
    ASSERT_TRUE(battle->StartSkirmish(settings));
    EXPECT_EQ(ScreenState(battle).mForcePhase, c.forcePhase);
    EXPECT_EQ(battle->GetMap()->mPointsCoop, c.coopShare);
    // A battle that begins has made the units of its placements.
    EXPECT_EQ(battle->GetSide(0).mUnitCount > 0, c.begins);
  }
}

// Side 0's entries still to be bought cost 400 for the even owners (a WALKER and a TANK) and
// 150 for the odd ones (a SCOUT and a WALKER); a bought TANK of owner 1 counts for neither.
TEST_F(SkirmishStartTest, TheFirstCoopPartnersShareIsHalfWithinWhatEachPartnerCanBuy) {
  CBattleMap& map = *battle->GetMap();
  map.mPlacementCount[0] = 0;
  const struct {
    const char* squad;
    std::int32_t team;
    std::uint8_t flags;
  } entries[] = {{"WALKER", 0, 0}, {"TANK", 2, 0}, {"SCOUT", 1, 0}, {"WALKER", -1, 0}, {"TANK", 1, 1}};
  for (const auto& e : entries) {
    map.mPlacements[0][map.mPlacementCount[0]++] =
        MapUnitPlacement{Template(e.squad), 20, 20, 0, e.team, -1, 0, 0, e.flags, 0};
  }
  const struct {
    std::int32_t points, share;
  } cases[] = {{300, 150}, {301, 151}, {500, 350}, {1000, 400}, {1, 0}, {2, 1}};
  for (const auto& c : cases) EXPECT_EQ(battle->CoopPointsShare(c.points), c.share) << c.points;
}

}  // namespace
}  // namespace builtinstest
