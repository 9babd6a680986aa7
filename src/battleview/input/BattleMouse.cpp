#include "battleview/input/BattleMouse.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/ForceControl.h"
#include "battleview/input/BattleOrderBar.h"
#include "data/Tweak.h"
#include "kernel/text/KernelText.h"
#include "platform/os/WinMessages.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "world/map/BattleMap.h"
#include "world/units/Unit.h"

#include <algorithm>

namespace {

constexpr float kTileSize = 32.0f;
// Pixels at each edge of the screen where a resting pointer pans the map.
constexpr std::int32_t kEdgeBand = 6;

CForceControlPanel* ForcePanel() {
  CUIManager* manager = GetUIManager();
  return dynamic_cast<CForceControlPanel*>(manager ? manager->FindObject("ForceControl") : nullptr);
}

}  // namespace

bool PixelRay(const TBattleCameraFrame& camera, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              float (&origin)[3], float (&direction)[3]) {
  // The projection's scales undone in view space, then turned into the world by the view's
  // axes (its columns), from the eye.
  if (camera.projection[0][0] == 0.0f || camera.projection[1][1] == 0.0f || w <= 0 || h <= 0) return false;
  const float vx = (2.0f * static_cast<float>(x) / static_cast<float>(w) - 1.0f) / camera.projection[0][0];
  const float vy = (1.0f - 2.0f * static_cast<float>(y) / static_cast<float>(h)) / camera.projection[1][1];
  for (int i = 0; i < 3; ++i) {
    direction[i] = vx * camera.view[i][0] + vy * camera.view[i][1] + camera.view[i][2];
    origin[i] = camera.eye[i];
  }
  return true;
}

bool GroundTileUnder(const TBattleCameraFrame& camera, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     float (&tile)[2]) {
  float origin[3], direction[3];
  // A ray along the ground or up from it never meets it.
  if (!PixelRay(camera, x, y, w, h, origin, direction) || !(direction[1] < 0.0f)) return false;
  const float t = -origin[1] / direction[1];
  tile[0] = (origin[0] + direction[0] * t) / kTileSize;
  tile[1] = -(origin[2] + direction[2] * t) / kTileSize;
  return true;
}

bool PickTerrainPoint(const CBattleMap& map, const TBattleCameraFrame& camera, std::int32_t x, std::int32_t y,
                      std::int32_t w, std::int32_t h, float (&hit)[3]) {
  float origin[3], direction[3];
  if (!PixelRay(camera, x, y, w, h, origin, direction)) return false;

  // The ray's shadow on the ground in tile units (u east, v south), walked cell by cell: a
  // triangle of a tile lies over that tile, so the cells the shadow crosses, in order, hold
  // every triangle the ray can meet, the nearest first.
  const std::int32_t width = map.GetWidth(), height = map.GetHeight();
  const float p[2] = {origin[0] / kTileSize, -origin[2] / kTileSize};
  const float d[2] = {direction[0] / kTileSize, -direction[2] / kTileSize};
  const float size[2] = {static_cast<float>(width), static_cast<float>(height)};
  float enter = 0.0f, leave = 1e30f;
  for (int a = 0; a < 2; ++a) {
    if (d[a] == 0.0f) {
      if (p[a] < 0.0f || p[a] >= size[a]) return false;
      continue;
    }
    float t0 = (0.0f - p[a]) / d[a], t1 = (size[a] - p[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  if (enter > leave) return false;
  std::int32_t cell[2], step[2];
  float next[2], delta[2];
  for (int a = 0; a < 2; ++a) {
    const float at = p[a] + d[a] * enter;
    const std::int32_t limit = a == 0 ? width - 1 : height - 1;
    cell[a] = std::clamp(static_cast<std::int32_t>(at < 0.0f ? -1.0f : at), 0, limit);
    step[a] = d[a] > 0.0f ? 1 : -1;
    const float boundary = static_cast<float>(d[a] > 0.0f ? cell[a] + 1 : cell[a]);
    next[a] = d[a] != 0.0f ? (boundary - p[a]) / d[a] : 1e30f;
    delta[a] = d[a] != 0.0f ? 1.0f / (d[a] > 0.0f ? d[a] : -d[a]) : 1e30f;
  }
  for (std::int32_t walked = 0; walked <= width + height; ++walked) {
    if (cell[0] < 0 || cell[0] >= width || cell[1] < 0 || cell[1] >= height) return false;
    if (map.PickTerrain(origin, direction, cell[0], cell[1], cell[0], cell[1], hit)) return true;
    const int a = next[0] < next[1] ? 0 : 1;
    if (next[a] >= leave) return false;
    cell[a] += step[a];
    next[a] += delta[a];
  }
  return false;
}

float WheelZoomStep(std::int32_t delta) {
  float step = static_cast<float>(delta) * -0.002f;
  if (step < 0.2f && step > -0.2f) step = step > 0.0f ? 0.2f : -0.2f;
  return step;
}

CBattleMouse::CBattleMouse(CBattleDisplay& battle, CBattleOrderBar& bar) : mBattle(battle), mBar(bar) {}

void CBattleMouse::UpdateHoverTile(std::int32_t x, std::int32_t y) {
  mMouseX = x;
  mMouseY = y;
  std::int32_t tx = -1, ty = -1;
  if (!TileUnder(x, y, tx, ty)) tx = ty = -1;
  mBattle.SetPointerTile(tx, ty);
  // The editor places objects at the point itself, not only on its tile.
  if (tx >= 0) {
    mBattle.EditMode().SetEditorBrushPoint(mPoint[0], mPoint[1]);
  }
}

bool CBattleMouse::TileUnder(std::int32_t x, std::int32_t y, std::int32_t& tileX, std::int32_t& tileY) {
  const CBattleMap* map = mBattle.GetMap();
  std::int32_t mx = 0, my = 0;
  if (!map || (minimapTile && minimapTile(x, y, mx, my))) return false;
  // The unit camera looks along the ground: a man in the way is what the pointer points at.
  float model[3] = {};
  if (mBattle.State().mUnitCamera && unitModelTile && unitModelTile(x, y, mx, my, model) && map->IsOnMap(mx, my)) {
    tileX = mx;
    tileY = my;
    mPoint[0] = model[0] / kTileSize;
    mPoint[1] = -model[2] / kTileSize;
    return true;
  }
  // A unit's icons stand above it: pointing at them points at the unit's tile.
  if (!mBattle.State().mEditorMode && unitIconTile && unitIconTile(x, y, mx, my) && map->IsPlayable(mx, my)) {
    tileX = mx;
    tileY = my;
    mPoint[0] = static_cast<float>(mx) + 0.5f;
    mPoint[1] = static_cast<float>(my) + 0.5f;
    return true;
  }

  TBattleCameraFrame frame;
  mBattle.View().GetCameraFrame(frame);
  float hit[3] = {};
  if (!PickTerrainPoint(*map, frame, x, y, UIScreenWidth(), UIScreenHeight(), hit)) return false;

  const std::int32_t tx = static_cast<std::int32_t>(hit[0]) / static_cast<std::int32_t>(kTileSize);
  const std::int32_t ty = -(static_cast<std::int32_t>(hit[2]) / static_cast<std::int32_t>(kTileSize));
  // The border band is hovered only in the editor.
  if (!map->IsPlayable(tx, ty) && !(mBattle.State().mEditorMode && map->IsOnMap(tx, ty))) return false;
  tileX = tx;
  tileY = ty;
  mPoint[0] = hit[0] / kTileSize;
  mPoint[1] = -hit[2] / kTileSize;
  return true;
}

bool CBattleMouse::HandleMouse(std::uint32_t message, std::int32_t x, std::int32_t y, std::uint32_t wParam) {
  mHasPosition = true;
  switch (message) {
    case WM_MOUSEMOVE:
      if (mPanning) Pan(x, y, (wParam & MK_MBUTTON) != 0);
      UpdateHoverTile(x, y);
      Move(x, y);
      break;
    case WM_MBUTTONDOWN:
      // The middle button takes hold of the ground under it: the map follows the pointer.
      mPanning = !ChoosingForce() && mBattle.GetMap() && !mBattle.CameraMoves().IsPreBattleView() && !mBattle.State().mUnitCamera;
      mPanFrom[0] = x;
      mPanFrom[1] = y;
      break;
    case WM_MBUTTONUP:
      if (mPanning) Pan(x, y, true);
      mPanning = false;
      break;
    case WM_LBUTTONDOWN:
      UpdateHoverTile(x, y);
      LeftDown(x, y);
      break;
    case WM_LBUTTONUP:
      UpdateHoverTile(x, y);
      LeftUp(x, y);
      break;
    case WM_RBUTTONDOWN:
      UpdateHoverTile(x, y);
      RightDown();
      break;
    case WM_RBUTTONUP:
      UpdateHoverTile(x, y);
      RightUp();
      break;
    case WM_MOUSEWHEEL: {
      if (gTweak[TWEAK_DISABLE_MOUSE_ZOOM]) break;
      CUIManager* manager = GetUIManager();
      const float frameMs = manager ? static_cast<float>(manager->Frame().frameLength) : 33.0f;
      const std::int32_t delta = static_cast<std::int16_t>(wParam >> 16);
      mBattle.CameraMoves().ZoomCamera(WheelZoomStep(delta) * frameMs / 33.0f);
      break;
    }
    default:
      break;
  }
  return false;
}

void CBattleMouse::Pan(std::int32_t x, std::int32_t y, bool held) {
  // A button let go away from the map ends the hold at the next move.
  if (!held) {
    mPanning = false;
    return;
  }
  TBattleCameraFrame frame;
  mBattle.View().GetCameraFrame(frame);
  float from[2], to[2];
  const std::int32_t w = UIScreenWidth(), h = UIScreenHeight();
  if (GroundTileUnder(frame, mPanFrom[0], mPanFrom[1], w, h, from) && GroundTileUnder(frame, x, y, w, h, to)) {
    mBattle.CameraMoves().TakeCamera();
    mBattle.CameraMoves().ShiftCameraTarget(from[0] - to[0], from[1] - to[1]);
    mBattle.CameraMoves().MoveCameraTarget(0.0f, 0.0f, false);
  }
  mPanFrom[0] = x;
  mPanFrom[1] = y;
}

void CBattleMouse::StepEdgeScroll(float frameMs) {
  // Only a pointer the map itself has: not before one came, not over the interface or a box.
  CUIManager* manager = GetUIManager();
  if (!mHasPosition || mPanning || !manager || manager->GetObjectUnderMouse() != &mBattle || !mBattle.GetMap() ||
      mBattle.CameraMoves().IsPreBattleView() || mBattle.State().mUnitCamera) {
    return;
  }
  const std::int32_t w = UIScreenWidth(), h = UIScreenHeight();
  // A pointer gone out of the window (the last place the system gave lies outside it) is the
  // player's elsewhere, not a push at the edge.
  if (mMouseX < 0 || mMouseY < 0 || mMouseX >= w || mMouseY >= h) return;
  if (!IsInEdgeBand(mMouseX, mMouseY)) return;
  const float right = (mMouseX >= w - kEdgeBand ? 1.0f : 0.0f) - (mMouseX < kEdgeBand ? 1.0f : 0.0f);
  const float ahead = (mMouseY < kEdgeBand ? 1.0f : 0.0f) - (mMouseY >= h - kEdgeBand ? 1.0f : 0.0f);
  mBattle.CameraMoves().PanCamera(right, ahead, frameMs);
}

bool CBattleMouse::IsInEdgeBand(std::int32_t x, std::int32_t y) {
  const std::int32_t w = UIScreenWidth(), h = UIScreenHeight();
  return x < kEdgeBand || y < kEdgeBand || x >= w - kEdgeBand || y >= h - kEdgeBand;
}

void CBattleMouse::Move(std::int32_t x, std::int32_t y) {
  const std::int32_t* hover = mBattle.State().mPointerTile;
  if (mPendingDrag >= 0 && (hover[0] != mDragOrigin[0] || hover[1] != mDragOrigin[1])) {
    mBattle.SetCurrentSelectedUnit(mPendingDrag % 1000);
    mBattle.CameraMoves().SelectionSeen();
    mDrag = mPendingDrag;
    mPendingDrag = -1;
  }
  if (mDrag >= 0) {
    if (hover[0] >= 0) mBattle.Orders().PlaceDeployingUnit(mDrag, hover[0], hover[1]);
    return;
  }
  std::int32_t tx = 0, ty = 0;
  if (mMinimapDrag && !mBattle.IsInputBlocked() && minimapTile && minimapTile(x, y, tx, ty)) {
    mBattle.CameraMoves().TakeCamera();
    mBattle.CameraMoves().SetCameraTarget(static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f);
  }
}

bool CBattleMouse::ChoosingForce() const {
  // The editor's battle never chooses a force: its map takes the editor's clicks.
  return mBattle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT && !mBattle.State().mEditorMode;
}

std::int32_t CBattleMouse::OwnUnitUnderMouse() {
  return mBattle.Orders().SelectableUnitOn(mBattle.State().mPointerTile[0], mBattle.State().mPointerTile[1]);
}

void CBattleMouse::LeftDown(std::int32_t x, std::int32_t y) {
  if (ChoosingForce()) return;
  if (mBattle.State().mEditorMode) {
    std::int32_t tx = 0, ty = 0;
    if (minimapTile && minimapTile(x, y, tx, ty)) {
      mBattle.CameraMoves().SetCameraTarget(static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f);
      return;
    }
    if (editorClick) {
      editorClick(WM_LBUTTONDOWN, mBattle.State().mPointerTile[0], mBattle.State().mPointerTile[1],
                  mBattle.Input().IsKeyDown(BATTLE_KEY_CONTROL));
    }
    return;
  }
  if (mBattle.IsInputBlocked()) return;
  std::int32_t tx = 0, ty = 0;
  if (minimapTile && minimapTile(x, y, tx, ty)) {
    mBattle.Orders().ClearOrderTarget();
    mMinimapDrag = true;
    mBattle.CameraMoves().TakeCamera();
    mBattle.CameraMoves().SetCameraTarget(static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f);
    return;
  }
  if (mBattle.State().mPhase == BATTLE_PHASE_DEPLOYMENT) {
    const std::int32_t unit = OwnUnitUnderMouse();
    if (unit >= 0) {
      mPendingDrag = unit;
      mDragOrigin[0] = mBattle.State().mPointerTile[0];
      mDragOrigin[1] = mBattle.State().mPointerTile[1];
    }
  }
  mLeftPressed = true;
  if (mBattle.GetControlMode() != 0) mBattle.OnOrderButton(true);
}

void CBattleMouse::LeftUp(std::int32_t x, std::int32_t y) {
  const std::int32_t* hover = mBattle.State().mPointerTile;
  if (ChoosingForce()) {
    if (ChooseHoveredTemplate()) ForcePanel()->Buy(hover[0], hover[1]);
    return;
  }
  // A hold of the order button has chosen a unit or is choosing one: the release is no click.
  if (!mBattle.State().mEditorMode && mBattle.GetControlMode() != 0 && mBattle.OnOrderButton(false)) {
    mLeftPressed = false;
  }
  if (mBattle.State().mEditorMode) {
    if (editorClick) editorClick(WM_LBUTTONUP, hover[0], hover[1], mBattle.Input().IsKeyDown(BATTLE_KEY_CONTROL));
  } else if (mDrag < 0 && mLeftPressed && mBattle.State().mMapPinMode) {
    // In map-pin mode a click on the map picks the pin's tile.
    mBattle.MapPins().UpdateMapPins(hover[0], hover[0] >= 0 ? hover[1] : -1);
  } else if (mDrag < 0 && mLeftPressed && hover[0] >= 0 && !mBattle.BlockClickCallback(0, x, y)) {
    const bool targeted = mBattle.State().mTargetX >= 0;
    if (mBattle.GetControlMode() == 0) {
      // A click on the map with a card in hand and no target offers the card back (its
      // SELECT_BONUS decides whether it is put away).
      if (mBattle.State().mSelectedBonus >= 0 && !targeted) mBattle.SelectBonus(mBattle.State().mSelectedBonus);
      if (!ScriptsTakeClick()) SelectClick();
    } else if (mBattle.State().mSelectedBonus >= 0) {
      OrderClick();
    } else if (!ScriptsTakeClick()) {
      if (!mBattle.GetSelectedUnit() || mBattle.State().mOrderChoices.empty() ||
          (targeted && mBattle.State().mTargetX == hover[0] && mBattle.State().mTargetY == hover[1]) ||
          (!targeted && ChoosesAnotherUnit())) {
        SelectClick();
      } else if (targeted) {
        ClearTarget();
      } else {
        OrderClick();
      }
    }
  }
  mLeftPressed = false;
  mMinimapDrag = false;
  mPendingDrag = mDrag = -1;
}

void CBattleMouse::RightDown() {
  if (ChoosingForce()) return;
  mLeftPressed = false;
  if (mBattle.State().mEditorMode) {
    if (editorClick) {
      editorClick(WM_RBUTTONDOWN, mBattle.State().mPointerTile[0], mBattle.State().mPointerTile[1],
                  mBattle.Input().IsKeyDown(BATTLE_KEY_CONTROL));
    }
    return;
  }
  if (mBattle.IsInputBlocked()) return;
  if (mBattle.GetControlMode() == 0) {
    OrderClick();
    mBattle.OnOrderButton(true);
  } else if (mBattle.State().mSelectedBonus >= 0) {
    mBattle.SelectBonus(mBattle.State().mSelectedBonus);
    ClearTarget();
  } else if (mBattle.State().mTargetX >= 0) {
    ClearTarget();
  } else {
    mBattle.SetCurrentSelectedUnit(-1);
  }
}

void CBattleMouse::RightUp() {
  if (mBattle.GetControlMode() == 0) mBattle.OnOrderButton(false);
  if (mBattle.State().mEditorMode && editorClick) {
    editorClick(WM_RBUTTONUP, mBattle.State().mPointerTile[0], mBattle.State().mPointerTile[1],
                mBattle.Input().IsKeyDown(BATTLE_KEY_CONTROL));
  }
  if (ChoosingForce() && ChooseHoveredTemplate()) ForcePanel()->Sell();
}

bool CBattleMouse::ChooseHoveredTemplate() {
  const std::int32_t* hover = mBattle.State().mPointerTile;
  const CBattleMap* map = mBattle.GetMap();
  CForceControlPanel* panel = ForcePanel();
  if (!panel || !map || !map->IsOnMap(hover[0], hover[1])) return false;
  const CUnit* unit = map->GetTile(hover[0], hover[1]).unit;
  if (!unit) return false;
  panel->SelectTemplate(unit->mSquadTemplate);
  return true;
}

void CBattleMouse::OrderClick() {
  const std::vector<TOrderChoice>& choices = mBattle.State().mOrderChoices;
  if (choices.size() == 1 && mBattle.State().mSingleClick) {
    if (!choices[0].enabled) return;
    mBattle.Orders().IssueOrder(0, mBattle.State().mPointerTile[0], mBattle.State().mPointerTile[1]);
    ClearTarget();
    return;
  }
  if (choices.empty()) return;
  if (mBattle.State().mTargetX < 0) {
    mBattle.Orders().SetOrderTarget(mBattle.State().mPointerTile[0], mBattle.State().mPointerTile[1]);
    mBar.SetMenuPosition(mMouseX, mMouseY);
  } else {
    ClearTarget();
  }
}

void CBattleMouse::SelectClick() {
  const std::int32_t unit = OwnUnitUnderMouse();
  if (unit >= 0) {
    ClearTarget();
    // The selection is the unit's index within its side, never its id.
    mBattle.SetCurrentSelectedUnit(unit % 1000);
    mBattle.CameraMoves().SelectionSeen();
    return;
  }
  if (mBattle.GetControlMode() == 0 && mBattle.State().mTargetX >= 0) {
    ClearTarget();
    return;
  }
  mBattle.SetCurrentSelectedUnit(-1);
  ClearTarget();
}

// A click on another of the side's own units chooses it, unless an order of the selected unit
// aims at that unit and can be given (boarding it, rallying it): orders on the tile that are
// not about the unit there (digging in where it stands) do not keep the player from choosing it.
bool CBattleMouse::ChoosesAnotherUnit() {
  const std::int32_t unit = OwnUnitUnderMouse();
  const CUnit* selected = mBattle.GetSelectedUnit();
  if (unit < 0 || !selected || unit == selected->GetId()) return false;
  for (const TOrderChoice& choice : mBattle.State().mOrderChoices) {
    if (!choice.enabled || choice.kind != ORDER_KIND_UNIT) continue;
    CScriptInstance* script = mBattle.Orders().GetOrderScript(choice);
    if (!script || choice.function < 0 || choice.function >= script->GetScript()->GetFunctionCount()) continue;
    if (KernelHasPrefix(script->GetScript()->GetFunction(choice.function).name, "UNIT_")) return false;
  }
  return true;
}

bool CBattleMouse::ScriptsTakeClick() {
  return mBattle.HelpersTakeClick(mBattle.State().mPointerTile[0], mBattle.State().mPointerTile[1]);
}

void CBattleMouse::ClearTarget() { mBattle.Orders().ClearOrderTarget(); }
