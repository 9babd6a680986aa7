// The scenarios for two players of data/ set up as a battle: the Crossroads' pools, points,
// zones, sides and objectives; the Stone Bridge's companies split between the co-operating
// players against the computer's teams; and both offered where the lobby looks for them.
#include "headless/DataRoot.h"
#include "tools/HeadlessBattle.h"
#include "tools/MultiplayerMaps.h"

#include "battle/BattleDisplay.h"
#include "data/ParserFile.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/units/SquadTemplate.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using headlesstest::DataRoot;

constexpr std::int32_t B = MAP_BORDER;

struct TObjective {
  std::int32_t x, y, value, owner;
};

std::int32_t UniversalArray(CBattleDisplay& battle, const char* name, std::int32_t i) {
  return battle.mUniversalArrays[i].GetGlobal(name);
}

void ExpectObjectives(CBattleDisplay& battle, const std::vector<TObjective>& objectives) {
  ASSERT_EQ(battle.mUniversalVars.GetGlobal("ObjCount"), static_cast<std::int32_t>(objectives.size()));
  for (std::size_t i = 0; i < objectives.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    EXPECT_EQ(UniversalArray(battle, "OBJX", index), objectives[i].x) << i;
    EXPECT_EQ(UniversalArray(battle, "OBJY", index), objectives[i].y) << i;
    EXPECT_EQ(UniversalArray(battle, "OBJV", index), objectives[i].value) << i;
    EXPECT_EQ(UniversalArray(battle, "OBJO", index), objectives[i].owner) << i;
  }
}

class MultiplayerScenarios : public ::testing::Test {
 protected:
  void SetUpBattle(const char* campaign, const char* scenario) {
    THeadlessOptions options;
    options.dataFolder = DataRoot();
    options.campaign = campaign;
    options.scenario = scenario;
    options.aiSides = 3;
    std::string error;
    ASSERT_TRUE(session.Set(options, error)) << error;
  }
  CHeadlessBattle session;
};

// The map: 52 x 52 playable tiles, the two sides,
// 900 points each, the two-player flag, deployment in zones, and each side's pool of 20
// placements to buy from, all inside its own zone and none fixed.
TEST_F(MultiplayerScenarios, TheCrossroadsMapOffersEachSideAPoolInItsZone) {
  SetUpBattle("MULTIPLAYER/CROSSROADS", "CROSSROADS");
  session.Begin();
  CBattleDisplay& battle = session.Battle();
  // The file as the lobby and the force purchase read it, before any force has joined.
  CBattleMap map;
  map.LoadMapFile((DataRoot() + "/" + CROSSROADS_MAP_PATH).c_str(), nullptr);
  EXPECT_EQ(map.GetWidth(), CROSSROADS_MAP_PLAY_SIZE + 2 * B);
  EXPECT_EQ(map.GetHeight(), CROSSROADS_MAP_PLAY_SIZE + 2 * B);
  EXPECT_EQ(map.mSideId[0], gSideArena->FindSide("VALDORA"));
  EXPECT_EQ(map.mSideId[1], gSideArena->FindSide("KESSIA"));
  EXPECT_EQ(map.mPoints[0], 900);
  EXPECT_EQ(map.mPoints[1], 900);
  EXPECT_EQ(map.mFlags & 1u, 1u);
  EXPECT_EQ(map.mDeployment, 2);
  for (std::uint32_t side = 0; side < 2; ++side) {
    SCOPED_TRACE("side " + std::to_string(side));
    ASSERT_EQ(map.mPlacementCount[side], CROSSROADS_POOL_SIZE);
    std::int32_t cost = 0;
    for (std::uint32_t i = 0; i < CROSSROADS_POOL_SIZE; ++i) {
      const MapUnitPlacement& p = map.mPlacements[side][i];
      EXPECT_EQ(p.flags & 1, 0) << i << " is not fixed";
      EXPECT_EQ(map.GetTileDataByte(p.x, p.y, 1), 1 << side) << i << " stands in its side's zone";
      cost += gSideArena->GetSquadTemplate(p.squadTemplate).mCost;
    }
    EXPECT_GT(cost, 900) << "the pool offers a choice";
  }
  // The zones are the outer thirds; the middle belongs to neither.
  EXPECT_EQ(map.GetTileDataByte(B + 25, B + 25, 1), 0);
  EXPECT_EQ(map.GetTileDataByte(B + 16, B + 5, 1), 1);
  EXPECT_EQ(map.GetTileDataByte(B + 35, B + 5, 1), 2);
  ExpectObjectives(battle, {{B + 25, B + 11, 2, -1}, {B + 25, B + 25, 3, -1}, {B + 25, B + 41, 2, -1}});
  EXPECT_EQ(battle.mUniversalVars.GetGlobal("TurnLimit"), 12);

  // A vehicle of either pool starts where it drives as fast as in the open, never in the woods
  // behind its lines that would hold it for turns.
  const std::int32_t open = FindTerrainType("OPEN");
  ASSERT_GE(open, 0);
  for (std::uint32_t side = 0; side < 2; ++side) {
    for (std::uint32_t i = 0; i < CROSSROADS_POOL_SIZE; ++i) {
      const MapUnitPlacement& p = map.mPlacements[side][i];
      const CSquadTemplate& squad = gSideArena->GetSquadTemplate(p.squadTemplate);
      const std::string type = gTerrain.squadTypes[squad.mSquadType];
      if (type != "WHEELED" && type != "TRACKED") continue;
      const std::uint8_t ground = battle.GetMap()->GetTile(p.x, p.y).terrain;
      EXPECT_LE(gTerrain.rows[ground].moveCost[squad.mSquadType], gTerrain.rows[open].moveCost[squad.mSquadType])
          << "side " << side << " placement " << i << " stands on " << gTerrain.rows[ground].name;
    }
  }

}

// Side 0's companies are split between the two co-operating players by team (0 and 1); side 1
// is the computer's, with a team for each of its units' groups and the points they go for.
TEST_F(MultiplayerScenarios, TheStoneBridgeSplitsSideZeroBetweenTheTwoPlayers) {
  SetUpBattle("CAMPAIGNS/STONEBRIDGE", "STONEBRIDGE");
  session.Begin();
  CBattleDisplay& battle = session.Battle();
  const CBattleMap& map = *battle.GetMap();
  std::int32_t perPlayer[2] = {};
  for (std::uint32_t i = 0; i < map.mPlacementCount[0]; ++i) {
    const MapUnitPlacement& p = map.mPlacements[0][i];
    ASSERT_TRUE(p.team == 0 || p.team == 1) << i;
    ++perPlayer[p.team];
  }
  EXPECT_EQ(perPlayer[0], 5);
  EXPECT_EQ(perPlayer[1], 5);
  std::set<std::int32_t> aiTeams;
  for (std::uint32_t i = 0; i < map.mPlacementCount[1]; ++i) aiTeams.insert(map.mPlacements[1][i].team);
  for (std::int32_t team : aiTeams) {
    EXPECT_GT(map.mAITeams[1][team].a, 0) << "team " << team << " attacks";
    const MapAIPoint& point = map.mAIPoints[map.mAITeams[1][team].d[0]];
    EXPECT_GE(point.x, B) << "team " << team << "'s point is on the map";
  }
  EXPECT_EQ(map.mSideId[0], gSideArena->FindSide("VALDORA"));
  EXPECT_EQ(map.mSideId[1], gSideArena->FindSide("KESSIA"));
  ExpectObjectives(battle, {{B + 20, B + 20, 3, 0}, {B + 16, B + 17, 2, 0}});

  // The campaign is a co-op one.
  CParserFile campaign((DataRoot() + "/CAMPAIGNS/STONEBRIDGE/CAMPAIGN.TXT").c_str());
  CParserChunk* chunk = campaign.FindChunk("STONEBRIDGE");
  ASSERT_NE(chunk, nullptr);
  bool coop = false;
  EXPECT_TRUE(chunk->GetBool("COOP", coop));
  EXPECT_TRUE(coop);
}

// Only the listed data-folder campaigns are offered for play by mail.
TEST(MultiplayerManifest, NamesTheCrossroads) {
  CParserFile manifest((DataRoot() + "/CORE/MANIFEST.TXT").c_str());
  ASSERT_GE(manifest.GetChunkCount(), 1u);
  EXPECT_TRUE(manifest.GetChunk(0)->HasTag("CROSSROADS"));
}

}  // namespace
