// The scenarios for two players of data/ set up as a battle: the Crossroads' pools, points,
// zones, sides and objectives; the Stone Bridge's companies split between the co-operating
// players against the computer's teams; and both offered where the lobby looks for them.
#include "battle/state/BattleStateAccess.h"
#include "headless/DataRoot.h"
#include "support/RecordingBattleSeams.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessTurnFiles.h"
#include "tools/maps/MultiplayerMaps.h"

#include "battle/BattleDisplay.h"
#include "data/ParserFile.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/units/SquadTemplate.h"
#include "world/units/Unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using headlesstest::DataRoot;

constexpr std::int32_t B = MAP_BORDER;

struct TObjective {
  std::int32_t x, y, value, owner;
};

std::int32_t UniversalArray(CBattleDisplay& battle, const char* name, std::int32_t i) {
  return ScreenState(battle).mUniversalArrays[i].GetGlobal(name);
}

void ExpectObjectives(CBattleDisplay& battle, const std::vector<TObjective>& objectives) {
  ASSERT_EQ(ScreenState(battle).mUniversalVars.GetGlobal("ObjCount"), static_cast<std::int32_t>(objectives.size()));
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
// 900 points each, the two-player flag, deployment in zones in the first turn, and each side's pool of 20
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
  EXPECT_EQ(map.mDeployment, 1);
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
  EXPECT_EQ(ScreenState(battle).mUniversalVars.GetGlobal("TurnLimit"), 12);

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

// The Crossroads by mail between two players of one machine, each visit a battle of its own set
// up as a new program's; the lobby's record gives the visiting player his side and the move.
class CrossroadsByMail : public ::testing::Test {
 protected:
  CrossroadsByMail() {
    options.dataFolder = DataRoot();
    options.campaign = "MULTIPLAYER/CROSSROADS";
    options.scenario = "CROSSROADS";
    options.gameMode = GAME_MODE_VERSUS;
    options.lobby = &lobby;
  }
  // A visit of side `side`'s player with the step `turn` received (null: the game's start):
  // BeginForceStep must give `step` and leave the force phase `phaseAfter`.
  std::unique_ptr<CHeadlessBattle> Visit(std::int32_t side, const std::vector<std::uint8_t>* turn,
                                         const std::vector<TForceLine>& lines, std::int32_t step,
                                         std::int32_t phaseAfter) {
    lobby.localSide = side;
    lobby.sideToMove = side;
    auto session = std::make_unique<CHeadlessBattle>();
    std::string error;
    EXPECT_TRUE(session->Set(options, error)) << error;
    std::unique_ptr<CParserFile> file;
    if (turn) file = std::make_unique<CParserFile>(turn->data(), turn->size(), false, nullptr, PARSER_ERRORS_RETURN);
    EXPECT_EQ(session->BeginForceStep(file.get(), lines, error), step) << error;
    EXPECT_EQ(ScreenState(session->Battle()).mForcePhase, phaseAfter);
    return session;
  }
  // Both steps of the purchase, side 1 buying `side1`; the step that begins the battle.
  std::vector<std::uint8_t> BothSteps(const std::vector<TForceLine>& side1) {
    lobby.sent.clear();
    EXPECT_TRUE(SaveHeadlessTurn(Visit(0, nullptr, {}, 1, 2)->Battle()));
    if (lobby.sent.size() != 1) return {};
    const std::vector<std::uint8_t> first = lobby.sent[0];
    EXPECT_TRUE(SaveHeadlessTurn(Visit(1, &first, side1, 1, 3)->Battle()));
    return lobby.sent.size() == 2 ? lobby.sent[1] : std::vector<std::uint8_t>{};
  }

  CRecordingBattleLobby lobby;
  THeadlessOptions options;
};

// Side 0's player buys (the computer's purchase) and sends the step; side 1's player, on the
// received file, buys his own and sends it on; side 0's player, on that file, begins the
// battle with both forces as they were bought. A step handed back to the player who sent it
// is refused: the lobby's record gives the move to the other.
TEST_F(CrossroadsByMail, TheForcesAreBoughtInTurnAndTheBattleBeginsWithBoth) {
  std::int32_t side0Units = 0;
  std::int32_t side0Cost = 0;
  {
    auto first = Visit(0, nullptr, {}, 1, 2);
    CBattleMap& map = *first->Battle().GetMap();
    for (std::uint32_t i = 0; i < map.mPlacementCount[0]; ++i) {
      if (!(map.mPlacements[0][i].flags & 1)) continue;
      ++side0Units;
      side0Cost += gSideArena->GetSquadTemplate(map.mPlacements[0][i].squadTemplate).mCost;
    }
    // The computer's purchase spends the points on the pool, within them.
    EXPECT_GT(side0Units, 0);
    EXPECT_LE(side0Cost, CROSSROADS_POINTS);
    EXPECT_GT(side0Cost, CROSSROADS_POINTS - 200);
    for (std::uint32_t i = 0; i < map.mPlacementCount[1]; ++i) EXPECT_EQ(map.mPlacements[1][i].flags & 1, 0) << i;
    ASSERT_TRUE(SaveHeadlessTurn(first->Battle()));
  }
  ASSERT_EQ(lobby.sent.size(), 1u);
  EXPECT_FALSE(lobby.sentChatOnly[0]) << "the step hands the move on";
  const std::vector<std::uint8_t> first = lobby.sent[0];
  const std::string firstText(first.begin(), first.end());
  EXPECT_EQ(firstText.find("[INITIAL]"), std::string::npos) << "a force step has no turn to start from";

  EXPECT_EQ(Visit(0, &first, {}, -1, 0)->Battle().GetSide(0).mUnitCount, 0u);
  // Nor does a file open the first step again: that step is the game's start.
  std::string forged = firstText;
  forged.replace(forged.find("PHASE 2"), 7, "PHASE 1");
  const std::vector<std::uint8_t> forgedBytes(forged.begin(), forged.end());
  Visit(0, &forgedBytes, {}, -1, 1);
  {
    auto second = Visit(1, &first, {{1, "KS_MG", 2}, {1, "KS_RIFLES", 1}}, 1, 3);
    EXPECT_EQ(ScreenState(second->Battle()).mSideToMove, 1);
    ASSERT_TRUE(SaveHeadlessTurn(second->Battle()));
  }
  ASSERT_EQ(lobby.sent.size(), 2u);
  const std::vector<std::uint8_t> second = lobby.sent[1];
  auto third = Visit(0, &second, {}, 0, 0);
  CBattleDisplay& battle = third->Battle();
  EXPECT_EQ(ScreenState(battle).mHalfTurn, 0);
  EXPECT_EQ(ScreenState(battle).mSideToMove, 0);
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_DEPLOYMENT) << "side 0 deploys in its first turn";
  EXPECT_EQ(static_cast<std::int32_t>(battle.GetSide(0).mUnitCount), side0Units);
  std::multiset<std::int32_t> bought;
  for (std::uint32_t i = 0; i < battle.GetSide(1).mUnitCount; ++i)
    bought.insert(static_cast<std::int32_t>(battle.GetSide(1).mUnits[i].mSquadTemplate));
  const std::int32_t mg = gSideArena->FindSquadTemplate("KS_MG");
  const std::int32_t rifles = gSideArena->FindSquadTemplate("KS_RIFLES");
  EXPECT_EQ(bought, (std::multiset<std::int32_t>{mg, mg, rifles}));
}

// The computer plays both sides from the battle the two steps begin: twice, with the same
// digest, both forces on the map and the battle going on past the first turn.
TEST_F(CrossroadsByMail, TheComputerPlaysBothSidesAlikeTwice) {
  std::string digests[2];
  for (std::string& digest : digests) {
    const std::vector<std::uint8_t> last = BothSteps({});
    ASSERT_FALSE(last.empty());
    THeadlessOptions run = options;
    run.aiSides = 3;
    lobby.localSide = lobby.sideToMove = 0;
    std::string error;
    run.begin = [&](CHeadlessBattle& session) {
      CParserFile file(last.data(), last.size(), false, nullptr, PARSER_ERRORS_RETURN);
      EXPECT_EQ(session.BeginForceStep(&file, {}, error), 0) << error;
    };
    const int code = RunHeadlessBattle(run, digest, error);
    EXPECT_TRUE(code == HEADLESS_EXIT_OK) << code << " " << error;
  }
  EXPECT_EQ(digests[0], digests[1]);
  EXPECT_NE(digests[0].find("\nunit 0 at "), std::string::npos) << digests[0];
  EXPECT_NE(digests[0].find("\nunit 1000 at "), std::string::npos) << digests[0];
  EXPECT_NE(digests[0].find("\nhalf-turn 2 side 0 "), std::string::npos) << digests[0];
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
