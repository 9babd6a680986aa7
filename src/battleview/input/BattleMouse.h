#pragma once
// The battle map's mouse: the messages the UI routes to the battle screen become the hovered
// tile, the selection, the order target and issued orders, minimap jumps and drags,
// deployment drags, force purchase clicks, camera zoom, and in the scenario editor clicks for
// its tools. Hover, selection and target are the local player's: what reaches the battle is
// an order issued, a deployment move or a purchase, as a button would give them.
#include <cstdint>
#include <functional>

class CBattleDisplay;
class CBattleOrderBar;

class CBattleMap;
struct TBattleCameraFrame;

// The terrain point under screen pixel (x, y) of a screen w x h seen through the camera: the
// ray from the eye is walked over the map tile by tile, nearest first, and the first terrain
// triangle it meets gives the point; false when it meets none.
// The ray from the camera's eye through screen pixel (x, y) of a screen w x h, in world units;
// false for a camera without a projection or an empty screen.
bool PixelRay(const TBattleCameraFrame& camera, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              float (&origin)[3], float (&direction)[3]);
// Where that ray meets the flat ground at height 0, in tiles (y down the map); false when it
// never comes down to it.
bool GroundTileUnder(const TBattleCameraFrame& camera, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     float (&tile)[2]);

bool PickTerrainPoint(const CBattleMap& map, const TBattleCameraFrame& camera, std::int32_t x, std::int32_t y,
                      std::int32_t w, std::int32_t h, float (&hit)[3]);

// The zoom of one wheel message (the signed delta in the high word of wParam) before it is
// scaled by the frame time: -0.002 a unit, at least 0.2 either way.
float WheelZoomStep(std::int32_t delta);

class CBattleMouse {
 public:
  CBattleMouse(CBattleDisplay& battle, CBattleOrderBar& bar);

  // The minimap under a screen point: true with the tile under it.
  std::function<bool(std::int32_t x, std::int32_t y, std::int32_t& tileX, std::int32_t& tileY)> minimapTile;
  // The tile of the unit whose icon is at the screen point, when one is.
  std::function<bool(std::int32_t x, std::int32_t y, std::int32_t& tileX, std::int32_t& tileY)> unitIconTile;
  // The tile of the unit whose model is at the screen point, with the point of the model there
  // (world units), when one is; asked only while the unit camera is on.
  std::function<bool(std::int32_t x, std::int32_t y, std::int32_t& tileX, std::int32_t& tileY, float (&point)[3])>
      unitModelTile;
  // The scenario editor's map tools: a press or release of the editor with the hovered tile
  // (-1 none) and whether Ctrl is held.
  std::function<void(std::uint32_t message, std::int32_t tileX, std::int32_t tileY, bool ctrl)> editorClick;

  // One message the UI routed to the battle screen (client pixels); never takes it.
  bool HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, std::uint32_t wParam);
  // The tile under the screen point picked from the camera onto the terrain, into the battle's
  // pointer tile (-1 none): the playable area only (inside MAP_BORDER), any tile of the map in the editor.
  void UpdateHoverTile(std::int32_t x, std::int32_t y);
  // The tile a pointer at the screen point would hover; false for none (off the map, on the
  // minimap, in the border band outside the editor).
  bool TileUnder(std::int32_t x, std::int32_t y, std::int32_t& tileX, std::int32_t& tileY);
  // The hover again at the last mouse position (once a frame: the camera may have moved);
  // nothing before the mouse has given a position.
  void UpdateHoverTile() {
    if (mHasPosition) UpdateHoverTile(mMouseX, mMouseY);
  }
  // Once a frame of `frameMs`: a pointer resting at an edge of the screen over the map pans
  // the map that way.
  void StepEdgeScroll(float frameMs);
  // Whether a pointer resting at the screen point would pan the map (the band along each edge).
  static bool IsInEdgeBand(std::int32_t x, std::int32_t y);
  std::int32_t MouseX() const { return mMouseX; }
  std::int32_t MouseY() const { return mMouseY; }

  bool IsMinimapDragging() const { return mMinimapDrag; }
  // Unit ids of a deployment drag: waiting for the mouse to leave the press tile, dragging.
  std::int32_t PendingDragUnit() const { return mPendingDrag; }
  std::int32_t DragUnit() const { return mDrag; }

 private:
  void LeftDown(std::int32_t x, std::int32_t y);
  void LeftUp(std::int32_t x, std::int32_t y);
  void RightDown();
  void RightUp();
  void Move(std::int32_t x, std::int32_t y);
  // The middle button's hold of the ground: the ground under the last point comes under (x, y);
  // `held` false lets go.
  void Pan(std::int32_t x, std::int32_t y, bool held);
  // The map's clicks buy and sell units of the force panel (never in the editor).
  bool ChoosingForce() const;
  // A unit of the side to move on the hovered tile that this player sees and commands; its id.
  std::int32_t OwnUnitUnderMouse();
  // The order click: one single-click order issues at once; else the first click sets the
  // target (the bar opens there), the second clears it.
  void OrderClick();
  // The selection click on the hovered tile.
  void SelectClick();
  // The click is on another own unit that no order of the selection aims at: it chooses it.
  bool ChoosesAnotherUnit();
  // MOUSE_CLICK_HANDLER of the helpers script took the click.
  bool ScriptsTakeClick();
  void ClearTarget();
  // The force-purchase panel's template of the hovered tile's unit, chosen; false without one.
  bool ChooseHoveredTemplate();

  CBattleDisplay& mBattle;
  CBattleOrderBar& mBar;
  std::int32_t mMouseX = 0;
  std::int32_t mMouseY = 0;
  bool mHasPosition = false;
  // The terrain point of the last tile found under the pointer, in tiles (y down the map).
  float mPoint[2] = {};
  bool mLeftPressed = false;
  bool mMinimapDrag = false;
  bool mPanning = false;
  std::int32_t mPanFrom[2] = {};
  std::int32_t mPendingDrag = -1;
  std::int32_t mDrag = -1;
  std::int32_t mDragOrigin[2] = {-1, -1};
};
