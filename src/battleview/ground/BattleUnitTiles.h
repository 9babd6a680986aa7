#pragma once
// The flat marks laid over map tiles once a frame, after the terrain and before the 2D
// interface: the border of the playable area, the editor's grid, unit tiles, brush and paste
// rectangle, the per-unit DRAW_UNIT_TILE_CALLBACK hook, the selected unit's route or marker
// with its selection flash, the tile display, the target or hovered tile, the force
// purchase's placements, the reaction-chance dials and the unit icons, farthest first.
//
// Only the selection flash counter lives from frame to frame; it belongs to the presentation
// and follows battle ticks, never the renderer's clock. Nothing here changes the battle
// except the tile display's automatic switch-off, which the scripts ask for.
#include <cstdint>

class CBattleDisplay;
class CBattleSceneTarget;
class CBattleUnitIcons;
class CClipboard;
class CDamageDecal;
class CMCamera;
class CVisibleTiles;
struct TBattlePassView;

// Indices into the battle's UI textures (kBattleUITextures) besides those of the scene passes.
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_ROUTE = 1;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_TILE_BAD = 2;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_TILE_SHOW = 3;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_EDITOR_GRID = 4;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_SELECT_TILE = 6;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_WAYPOINT = 8;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_DEPLOY_TILE = 11;  // + side
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_FORCE_TILE = 13;   // + side
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_NON_FIXED = 15;    // + side
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_NON_FIXED_OFF = 17;
inline constexpr std::uint32_t BATTLE_UI_TEXTURE_COOP = 18;

// The selection flash: idle at -1, 0 when a unit becomes selected, then one step a battle
// tick up to the last, after which it is idle again.
inline constexpr std::int32_t SELECT_FLASH_IDLE = -1;
inline constexpr std::int32_t SELECT_FLASH_LAST = 15;
// World units the flash's top marker rises to at its height.
inline constexpr float SELECT_FLASH_HEIGHT = 20.0f;

// What the pass reads beside the battle: the pointer and the editor's and the force panel's
// state, which the presentation owns.
struct TUnitTilesInput {
  std::int32_t hoverX = -1;      // the tile under the pointer; below 0 when none
  std::int32_t hoverY = -1;
  bool pointerOverUI = false;    // on the minimap or a script's blocked UI area
  bool forcePanelShown = false;  // the force purchase's panel "ForceControl" exists
  bool placementFilter = false;  // the force purchase shows only the filtered placements
  // The editor's grid switch and list selection (the unit index its tool 4 highlights).
  bool editorGrid = false;
  std::int32_t editorListSelection = -1;
  // The editor's brush: above 1 it covers start..end; at 2 its end follows the hovered tile.
  std::int32_t brushState = 0;
  std::int32_t brushStart[2] = {0, 0};
  std::int32_t brushEnd[2] = {0, 0};
  // The clipboard while the editor's paste mode is on, else null.
  const CClipboard* paste = nullptr;
};

class CBattleUnitTiles {
 public:
  CBattleUnitTiles(CBattleUnitIcons& icons, CDamageDecal& marks) : mIcons(icons), mMarks(marks) {}

  // The whole pass, in its order, over the tiles the camera may see; the unit icons are
  // queued afresh and drawn back to front from the camera's eye (on the engine's device, when
  // there is one).
  void Draw(CBattleSceneTarget& target, CBattleDisplay& battle, const CVisibleTiles& visible,
            const TUnitTilesInput& input, const TBattlePassView& view, const CMCamera& camera);

  // Once a battle tick: a new selection restarts the flash, else a running flash steps on.
  void StepSelectionFlash(CBattleDisplay& battle);
  std::int32_t GetSelectionFlash() const { return mSelectFlash; }
  // A quad a unit's DRAW_UNIT_TILE_CALLBACK lays on a tile (the built-in DrawUITile), among the
  // frame's tile marks; outside the hooks, or on a tile the camera cannot see, nothing.
  void AddHookQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation, float u0, float v0,
                   float u1, float v1, std::uint32_t colour);
  // The lift of the flash's marker i (0..3) at counter c: sin(c / 15 * pi) * 20 * (i / 3)^2.
  static float FlashLift(std::int32_t counter, std::int32_t marker);

 private:
  // Restarts the flash when the selected unit is another than the one last seen; true then.
  bool NoteSelection(CBattleDisplay& battle);
  void DrawEditorMarks(CBattleSceneTarget& target, const CBattleDisplay& battle, const CVisibleTiles& visible,
                       const TUnitTilesInput& input);
  void CallUnitTileHooks(CBattleSceneTarget& target, CBattleDisplay& battle, const CVisibleTiles& visible);
  void DrawSelection(CBattleSceneTarget& target, CBattleDisplay& battle, const CVisibleTiles& visible, bool overUI);
  void DrawForcePlacements(CBattleSceneTarget& target, CBattleDisplay& battle, const CVisibleTiles& visible,
                           const TUnitTilesInput& input);
  void DrawReactionChances(CBattleSceneTarget& target, CBattleDisplay& battle, std::int32_t x, std::int32_t y);

  CBattleUnitIcons& mIcons;
  CDamageDecal& mMarks;
  std::int32_t mSelectFlash = SELECT_FLASH_IDLE;
  std::int32_t mFlashUnit = -1;  // the id of the selected unit the flash last saw, -1 none
  std::uint32_t mFlashRestarts = 0;  // the battle's count of asked restarts it last saw
  // Where the unit-tile hooks' quads go while they run; null otherwise.
  CBattleSceneTarget* mHookTarget = nullptr;
  const CVisibleTiles* mHookTiles = nullptr;
};
