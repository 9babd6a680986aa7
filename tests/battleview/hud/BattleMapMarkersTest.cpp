// The markers the battle's state puts on the map: question marks over the tiles in view that
// the viewing side sees as terrain only, the AI points while one is placed (the placed one at
// the pointer, with the script's marker when it gave one) and the team positions, with their
// labels; nothing while the interface is hidden or the map covered.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/hud/BattleMapMarkers.h"
#include "world/WorldFixtures.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battleviewtest {
namespace {

struct TPosed {
  std::string what;  // "cover", "ai", "effects <loop>", "label <text>"
  float position[3];
  float scale = 0.0f;
  float frame = 0.0f;
  std::uint32_t colour = 0;
};

class CRecordingMarkers : public CMapMarkerSink {
 public:
  void PoseModel(EMapMarkerModel model, const float (&position)[3], float scale, float frame) override {
    Add(model == EMapMarkerModel::CoverMark ? "cover" : "ai", position).scale = scale;
    posed.back().frame = frame;
  }
  void PoseEffectMarkers(std::int32_t loop, const float (&position)[3]) override {
    Add("effects " + std::to_string(loop), position);
  }
  void DrawLabel(const float (&position)[3], const char16_t* text, std::uint32_t colour) override {
    const std::u16string wide(text);
    Add("label " + std::string(wide.begin(), wide.end()), position).colour = colour;
  }
  std::size_t Count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const TPosed& p : posed) n += p.what.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  const TPosed* Find(const std::string& what) const {
    for (const TPosed& p : posed)
      if (p.what == what) return &p;
    return nullptr;
  }
  std::vector<TPosed> posed;

 private:
  TPosed& Add(const std::string& what, const float (&position)[3]) {
    posed.push_back({what, {position[0], position[1], position[2]}});
    return posed.back();
  }
};

// The marker stands over map point (x, y), in tiles.
void ExpectAt(const TPosed* posed, float x, float y) {
  ASSERT_NE(posed, nullptr);
  EXPECT_EQ(posed->position[0], x * 32.0f);
  EXPECT_EQ(posed->position[2], -y * 32.0f);
}

class BattleMapMarkersTest : public BattleViewFixture {
 protected:
  BattleMapMarkersTest() {
    ScreenState(battle).mViewingSide = 0;
    ScreenState(battle).mPhase = 0;
  }
  // The viewing side sees the tile as terrain only.
  void TerrainOnly(std::int32_t x, std::int32_t y) { map->GetTile(x, y).sight = 2u << (8 * ScreenState(battle).mViewingSide); }

  CRecordingMarkers sink;
  TMapMarkersInput input;
};

TEST_F(BattleMapMarkersTest, ACoverMarkStandsOnEachTileInViewSeenAsTerrainOnly) {
  // A hill under the tile: its four corners two levels up.
  for (std::int32_t cy = 20; cy <= 21; ++cy)
    for (std::int32_t cx = 20; cx <= 21; ++cx) map->SetCorner(cx, cy, 512);
  TerrainOnly(20, 20);
  map->GetTile(20, 20).uiHeight = 4.0f;
  TerrainOnly(21, 20);
  map->GetTile(22, 20).sight = 1;  // seen now: no mark
  TerrainOnly(3, 3);               // outside the playable area
  input.frameCounter = 17;
  CBattleMapMarkers::Draw(*battle, All(), input, sink);
  ASSERT_EQ(sink.Count("cover"), 2u);
  const TPosed& mark = sink.posed[0];
  EXPECT_EQ(mark.position[0], 20.5f * 32.0f);
  EXPECT_EQ(mark.position[2], -20.5f * 32.0f);
  // On the ground's levels (without the height step the drawn ground has), raised by the
  // tile's marker height.
  EXPECT_FLOAT_EQ(mark.position[1], map->GetHeightAt(20.5f, 20.5f) + 4.0f);
  EXPECT_GT(map->GetHeightAt(20.5f, 20.5f), 0.0f);
  // With a height step the drawn ground stands higher than the mark.
  worldtest::ScopedTweak step(TWEAK_HEIGHT_STEP, 10);
  sink.posed.clear();
  CBattleMapMarkers::Draw(*battle, All(), input, sink);
  ASSERT_EQ(sink.Count("cover"), 2u);
  EXPECT_FLOAT_EQ(sink.posed[0].position[1], map->GetHeightAt(20.5f, 20.5f) + 4.0f);
  EXPECT_EQ(mark.scale, 0.3f);
  EXPECT_EQ(mark.frame, 17.0f);

  // A tile out of view, and side 1's view of the same tiles.
  sink.posed.clear();
  CBattleMapMarkers::Draw(*battle, Only(21, 20), input, sink);
  EXPECT_EQ(sink.Count("cover"), 1u);
  sink.posed.clear();
  ScreenState(battle).mViewingSide = 1;
  CBattleMapMarkers::Draw(*battle, All(), input, sink);
  EXPECT_EQ(sink.Count("cover"), 0u);
}

TEST_F(BattleMapMarkersTest, NothingShowsWhereTheCoverMarksAreOff) {
  TerrainOnly(20, 20);
  ScreenState(battle).mAIPointPlacing = 0;
  struct Case {
    const char* what;
    void (*set)(TMapMarkersInput&, CBattleDisplay&);
    std::size_t cover;
    std::size_t points;
  } cases[] = {
      {"as it is", [](TMapMarkersInput&, CBattleDisplay&) {}, 1, 24},
      {"the computer's turn", [](TMapMarkersInput& in, CBattleDisplay&) { in.aiTurn = true; }, 0, 24},
      {"the force selection", [](TMapMarkersInput&, CBattleDisplay& b) { ScreenState(b).mPhase = 2; }, 0, 24},
      {"the option hides them", [](TMapMarkersInput& in, CBattleDisplay&) { in.hideCoverMarks = true; }, 0, 24},
      {"the interface hidden", [](TMapMarkersInput& in, CBattleDisplay&) { in.interfaceHidden = true; }, 0, 0},
      {"the map covered", [](TMapMarkersInput& in, CBattleDisplay&) { in.mapCovered = true; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMapMarkersInput in;
    ScreenState(battle).mPhase = 0;
    c.set(in, *battle);
    sink.posed.clear();
    CBattleMapMarkers::Draw(*battle, All(), in, sink);
    EXPECT_EQ(sink.Count("cover"), c.cover);
    EXPECT_EQ(sink.Count("label Point"), c.points);
  }
}

TEST_F(BattleMapMarkersTest, TheAIPointsShowWhileOneIsPlacedTheTeamsWhileTheirPositionsAreShown) {
  CBattleMapMarkers::Draw(*battle, All(), input, sink);
  EXPECT_TRUE(sink.posed.empty());

  map->mAIPoints[5] = {30, 31};
  map->mAIPoints[3] = {20, 20};
  ScreenState(battle).mAIPointPlacing = 3;
  input.cursorX = 25;
  input.cursorY = 26;
  CBattleMapMarkers::Draw(*battle, All(), input, sink);
  EXPECT_EQ(sink.Count("ai"), 24u);
  ASSERT_EQ(sink.Count("label Point"), 24u);
  const TPosed* five = sink.Find("label Point 5");
  ExpectAt(five, 30.5f, 31.5f);
  ASSERT_NE(five, nullptr);
  EXPECT_FLOAT_EQ(five->position[1], map->GetHeightAt(30.5f, 31.5f) * MapHeightStep() - 6.0f);
  EXPECT_EQ(five->colour, AI_POINT_LABEL_COLOUR);
  // The point being placed follows the pointer.
  ExpectAt(sink.Find("label Point 3"), 25.5f, 26.5f);

  // Placed with the script's marker 7: that marker stands at the point instead of the model;
  // off the map the point keeps its own place.
  sink.posed.clear();
  ScreenState(battle).mAIPointMarker = 7;
  input.cursorX = -1;
  CBattleMapMarkers::Draw(*battle, All(), input, sink);
  EXPECT_EQ(sink.Count("ai"), 23u);
  ExpectAt(sink.Find("effects 7"), 20.5f, 20.5f);
  EXPECT_EQ(sink.Count("label TPos"), 0u);

  // The team positions: the points, then every team of both sides at its average tile.
  sink.posed.clear();
  ScreenState(battle).mAIPointPlacing = -1;
  map->mAITeams[1][2].SetStateValue(AI_TEAM_AVERAGE_X, 40);
  map->mAITeams[1][2].SetStateValue(AI_TEAM_AVERAGE_Y, 18);
  input.showTeamPositions = true;
  CBattleMapMarkers::Draw(*battle, All(), input, sink);
  EXPECT_EQ(sink.Count("label Point"), 24u);
  EXPECT_EQ(sink.Count("label TPos"), 16u);
  EXPECT_EQ(sink.Count("ai"), 40u);
  const TPosed* team = sink.Find("label TPos 1:2");
  ExpectAt(team, 40.5f, 18.5f);
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(team->colour, TEAM_POSITION_LABEL_COLOUR);
}

}  // namespace
}  // namespace battleviewtest
