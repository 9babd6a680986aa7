#include "battleview/hud/BattleMapMarkers.h"

#include "battle/BattleDisplay.h"
#include "world/map/BattleMap.h"

#include <string>

namespace {

constexpr float kTileSize = 32.0f;
constexpr float kCoverMarkScale = 0.3f;
// The AI points' posts stand a little into the ground.
constexpr float kAIPointDrop = 6.0f;
constexpr std::uint32_t kTerrainOnly = 2;

// The point (x, y) in tiles, `lift` above the ground: the map's height in world units, or its
// bare levels when `levelsOnly` (what the cover marks stand on; on raised ground they sit a
// little low, barely to be seen).
void TileCentre(const CBattleMap& map, float x, float y, float lift, float (&out)[3], bool levelsOnly = false) {
  out[0] = x * kTileSize;
  out[1] = map.GetHeightAt(x, y) * (levelsOnly ? 1.0f : MapHeightStep()) + lift;
  out[2] = -y * kTileSize;
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

void CBattleMapMarkers::Draw(const CBattleDisplay& battle, const CVisibleTiles& visible, const TMapMarkersInput& input,
                             CMapMarkerSink& sink) {
  if (input.interfaceHidden || input.mapCovered || !battle.GetMap()) return;
  DrawCoverMarks(battle, visible, input, sink);
  if (battle.State().mAIPointPlacing >= 0 || input.showTeamPositions || (battle.State().mEditorMode && input.editorTeamPanel))
    DrawAIPoints(battle, input, sink);
  if (input.showTeamPositions) DrawTeamPositions(battle, sink);
}

void CBattleMapMarkers::DrawCoverMarks(const CBattleDisplay& battle, const CVisibleTiles& visible,
                                       const TMapMarkersInput& input, CMapMarkerSink& sink) {
  if (input.aiTurn || battle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT || input.hideCoverMarks) return;
  const CBattleMap& map = *battle.GetMap();
  const std::uint32_t shift = 8u * static_cast<std::uint32_t>(battle.State().mViewingSide & 3);
  // Only the box of the tiles in view can hold one.
  for (std::int32_t y = visible.mMinY; y <= visible.mMaxY; ++y) {
    for (std::int32_t x = visible.mMinX; x <= visible.mMaxX; ++x) {
      if (!map.IsPlayable(x, y) || !visible.IsVisible(x, y)) continue;
      const MapTile& tile = map.GetTile(x, y);
      if ((tile.sight >> shift & 0xFFu) != kTerrainOnly) continue;
      // On the ground's levels, with the tile's tallest object's marker height on top.
      float position[3];
      TileCentre(map, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, tile.uiHeight, position, true);
      sink.PoseModel(EMapMarkerModel::CoverMark, position, kCoverMarkScale, static_cast<float>(input.frameCounter));
    }
  }
}

void CBattleMapMarkers::DrawAIPoints(const CBattleDisplay& battle, const TMapMarkersInput& input,
                                     CMapMarkerSink& sink) {
  const CBattleMap& map = *battle.GetMap();
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(MAX_AI_POINTS); ++i) {
    float x = static_cast<float>(map.mAIPoints[i].x), y = static_cast<float>(map.mAIPoints[i].y);
    const bool placing = i == battle.State().mAIPointPlacing;
    if (placing && map.IsOnMap(input.cursorX, input.cursorY)) {
      x = static_cast<float>(input.cursorX);
      y = static_cast<float>(input.cursorY);
    }
    float position[3];
    TileCentre(map, x + 0.5f, y + 0.5f, -kAIPointDrop, position);
    // A point placed with a marker of the script's own shows that marker.
    if (placing && battle.State().mAIPointMarker != 0) {
      sink.PoseEffectMarkers(battle.State().mAIPointMarker, position);
    } else {
      sink.PoseModel(EMapMarkerModel::AIPoint, position, 1.0f, 0.0f);
    }
    sink.DrawLabel(position, Widen("Point " + std::to_string(i)).c_str(), AI_POINT_LABEL_COLOUR);
  }
}

void CBattleMapMarkers::DrawTeamPositions(const CBattleDisplay& battle, CMapMarkerSink& sink) {
  const CBattleMap& map = *battle.GetMap();
  for (std::uint32_t side = 0; side < 2; ++side) {
    for (std::uint32_t team = 0; team < MAX_AI_TEAMS; ++team) {
      const MapAITeam& record = map.mAITeams[side][team];
      const float x = static_cast<float>(record.GetStateValue(AI_TEAM_AVERAGE_X));
      const float y = static_cast<float>(record.GetStateValue(AI_TEAM_AVERAGE_Y));
      float position[3];
      TileCentre(map, x + 0.5f, y + 0.5f, -kAIPointDrop, position);
      sink.PoseModel(EMapMarkerModel::AIPoint, position, 1.0f, 0.0f);
      sink.DrawLabel(position, Widen("TPos " + std::to_string(side) + ":" + std::to_string(team)).c_str(),
                     TEAM_POSITION_LABEL_COLOUR);
    }
  }
}
