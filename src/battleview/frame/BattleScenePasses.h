#pragma once
// The battle's drawing passes on and over the map: the terrain layers, the craters, fog and
// shadows (RenderScene), the scripts' tile display and the move marks (DrawTileDisplay), the
// border of the playable area (DrawMapBorder) and the tracer lines of a frame. Each pass walks
// only the box around the tiles the camera may see and skips tiles outside that set. Nothing
// here changes the battle or draws from a random generator.
#include "battleview/frame/BattleSceneTarget.h"

#include <cstdint>

class CBattleDisplay;
class CVisibleTiles;
struct CTracerQueue;

// Indices into the battle's UI textures (kBattleUITextures).
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_UNIT_MOVE = 5;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_BORDER = 9;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_BORDER_CORNER = 10;

// How the battle is looked at this frame, as far as the passes care: the presentation's
// switches and the views the camera is in.
struct TBattlePassView {
  bool hideOverlays = false;   // the overlays key
  bool hideIcons = false;      // a further switch that hides the unit icons
  bool noFog = false;          // the debug no-fog key
  bool view2D = false;
  bool alternateView = false;
  bool fogShading = true;      // unseen tiles are shaded; off in the editor
  std::int32_t briefingState = 0;  // 2 and above: the briefing frames the whole map
  std::int32_t mapViewState = 0;   // not 0: the map view is on
  std::int32_t shadowType = 0;     // the ShadowType option
  std::uint32_t fogColour = 0;     // the map's fog colour
};

class CBattleScenePasses {
 public:
  explicit CBattleScenePasses(CBattleSceneTarget& target) : mTarget(target) {}

  // Once a frame: the three terrain layers, the craters, the fog, and with shadows the two
  // shadow passes.
  void RenderScene(const CBattleDisplay& battle, const CVisibleTiles& visible, const TBattlePassView& view);
  // The display texture of each tile whose display value is set (while the tile display is
  // on), then the move mark over it, on the visible tiles of the playable area.
  void DrawTileDisplay(const CBattleDisplay& battle, const CVisibleTiles& visible);
  // The border texture along the four edges of the playable area and its corner texture at
  // the corners; nothing while the overlays are hidden.
  void DrawMapBorder(const CBattleDisplay& battle, const TBattlePassView& view);

  // Queues a tracer line of texture row `row` (0..15) for this frame; false when the frame
  // has its 64 already and the line is dropped.
  static bool AddTracerLine(CTracerQueue& queue, const float (&start)[3], const float (&end)[3], std::uint8_t row);

  // The crater texture cell (0..7) a damaged tile shows: a fixed hash of its position.
  static std::uint32_t CraterCell(std::int32_t x, std::int32_t y);

 private:
  CBattleSceneTarget& mTarget;
};
