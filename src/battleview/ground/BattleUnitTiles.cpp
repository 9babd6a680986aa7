/*
 * Draws the marks that lie on the battle map's tiles around units: editor grids and brushes,
 * script-drawn quads, the selected unit's route and flash, the hovered or target tile, force
 * placements and reaction dials. Draw runs these steps in a fixed order, flushing the queued quads
 * before each step that draws by other means, and ends with unit icons and the sorted debug marks.
 * StepSelectionFlash advances the flash counter apart from drawing, and both notice selection
 * changes through NoteSelection. Script callbacks reach the current target through pointers that
 * are set only while the hooks run.
 */
#include "battleview/ground/BattleUnitTiles.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "battle/seams/EditorPanels.h"
#include "battle/view/UnitPoses.h"
#include "battle/view/VisibleTiles.h"
#include "battleview/frame/BattleScenePasses.h"
#include "battleview/frame/BattleSceneTarget.h"
#include "battleview/hud/BattleUnitIcons.h"
#include "data/Tweak.h"
#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/effects/DamageDecal.h"
#include "kernel/maths/KernelFastMath.h"
#include "script/ScriptFunctionHandler.h"
#include "world/map/BattleMap.h"
#include "world/map/Clipboard.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kUnselectedDeployTile = 0x77FFFFFFu;
constexpr std::uint32_t kUnfixedCoopPlacement = 0xFF808080u;
constexpr float kPi = 3.14159265f;
// The flash's marker drawn again this many times, each lifted higher.
constexpr std::int32_t kFlashMarkers = 4;
// Both are bit 0, but of different fields: this one is tested in a placement's flags, the next in
// its selection.
constexpr std::uint8_t kPlacementFixed = 1;
constexpr std::uint8_t kPlacementFiltered = 1;

// Queues the whole texture over one tile, when the camera may see the tile (the tile overlay
// would drop it otherwise; walking only what is seen keeps a large map's grid cheap).
class CTileQuads {
 public:
  // Keeps references only, so it must not outlive the target and the visible tiles it was built
  // from.
  CTileQuads(CBattleSceneTarget& target, const CVisibleTiles& visible) : mTarget(target), mVisible(visible) {}
  // Only queues the quad; beginning and flushing the quads is left to the caller.
  void Quad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::uint32_t colour = kWhite) {
    if (mVisible.IsVisible(x, y)) mTarget.AddTileQuad(texture, x, y, 0, 0.0f, 0.0f, 1.0f, 1.0f, colour);
  }
  // Every seen tile of the rectangle between two corner tiles (in any order).
  void Rect(std::uint32_t texture, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    // Sorts the corners and clips them to the visible bounds: x from 9 to 4 with 5 to 20 in view
    // walks 5 to 9. A rectangle wholly outside leaves left above right, or top above bottom, and
    // the loops do nothing.
    const std::int32_t left = std::max(std::min(x0, x1), mVisible.mMinX);
    const std::int32_t right = std::min(std::max(x0, x1), mVisible.mMaxX);
    const std::int32_t top = std::max(std::min(y0, y1), mVisible.mMinY);
    const std::int32_t bottom = std::min(std::max(y0, y1), mVisible.mMaxY);
    for (std::int32_t y = top; y <= bottom; ++y)
      for (std::int32_t x = left; x <= right; ++x) Quad(texture, x, y);
  }

 private:
  CBattleSceneTarget& mTarget;
  const CVisibleTiles& mVisible;
};

// The player looks at the map and may act on it: no replay plays, the reveal-all key and the
// briefing are off and the side to move is not the computer's.
bool PlayerViewsMap(CBattleDisplay& battle) {
  return battle.State().mReplayPosition == -1 && !battle.State().mShowAll && battle.State().mBriefingStage == 0 && !battle.IsAITurn();
}

bool HasMapInput(const CBattleDisplay& battle) { return battle.State().mPhase != BATTLE_PHASE_NO_MAP_INPUT; }

// The target tile when one is set (true), else the hovered tile (below 0 when neither).
bool MarkedTile(const CBattleDisplay& battle, const TUnitTilesInput& input, std::int32_t& x, std::int32_t& y) {
  // Both coordinates must be set for the target to win; the two sources are never mixed. Draw uses
  // the result to let a target tile show even in the editor.
  const bool target = battle.State().mTargetX >= 0 && battle.State().mTargetY >= 0;
  x = target ? battle.State().mTargetX : input.hoverX;
  y = target ? battle.State().mTargetY : input.hoverY;
  return target;
}

}  // namespace

// The height follows half a sine wave: about 0 at counter 0 and 15, highest midway. The markers
// share it by squares, so 0 to 3 stand at 0, 1/9, 4/9 and all of it, packed near the ground and
// spread out above.
float CBattleUnitTiles::FlashLift(std::int32_t counter, std::int32_t marker) {
  const float top = FastSin(static_cast<float>(counter) / 15.0f * kPi) * SELECT_FLASH_HEIGHT;
  const float share = static_cast<float>(marker) / 3.0f;
  return top * share * share;
}

bool CBattleUnitTiles::NoteSelection(CBattleDisplay& battle) {
  const CUnit* unit = battle.GetSelectedUnit();
  const std::int32_t id = unit ? unit->GetId() : -1;
  // The restart count lets the flash begin again for a unit that is already selected, which the id
  // alone would not show.
  const std::uint32_t restarts = battle.State().mSelectionFlashRestarts;
  if (id == mFlashUnit && restarts == mFlashRestarts) return false;
  mFlashUnit = id;
  mFlashRestarts = restarts;
  // Clearing the selection is remembered, so picking the same unit again flashes again, but it
  // starts no flash itself.
  if (id < 0) return false;
  mSelectFlash = 0;
  return true;
}

void CBattleUnitTiles::StepSelectionFlash(CBattleDisplay& battle) {
  // A selection first noticed here keeps counter 0 for this step. If Draw has noticed it already,
  // the step moves on to 1. An idle flash stays idle until NoteSelection resets it.
  if (NoteSelection(battle) || mSelectFlash == SELECT_FLASH_IDLE) return;
  // The last counter value is still shown for one step before the flash goes idle.
  mSelectFlash = mSelectFlash >= SELECT_FLASH_LAST ? SELECT_FLASH_IDLE : mSelectFlash + 1;
}

void CBattleUnitTiles::Draw(CBattleSceneTarget& target, CBattleDisplay& battle, const CVisibleTiles& visible,
                            const TUnitTilesInput& input, const TBattlePassView& view, const CMCamera& camera) {
  // Also called here so that a unit selected since the last step starts its flash in this very
  // frame.
  NoteSelection(battle);
  // The debug path markers come with the tile overlays of the debug views.
  mMarks.Clear();
  CBattleScenePasses scene(target);
  if (!battle.State().mShowAll) scene.DrawMapBorder(battle, view);

  const CBattleMap* map = battle.GetMap();
  const bool overUI = input.pointerOverUI;
  const bool mapInput = HasMapInput(battle);
  if (map) {
    target.BeginQuads();
    DrawEditorMarks(target, battle, visible, input);
    if (gTweak[TWEAK_USE_TILE_DRAW_CALLBACK] != 0) CallUnitTileHooks(target, battle, visible);
    // Worked out once, because it decides both the selection marks before the flush and the tile
    // display after it. DrawSelection relies on the unit test made here.
    const bool selection = mapInput && battle.GetSelectedUnit() && PlayerViewsMap(battle);
    if (selection) DrawSelection(target, battle, visible, overUI);
    target.FlushQuads();
    if (selection) {
      // A selected unit's display is drawn whether or not the display is switched on, and the
      // switch is left alone.
      scene.DrawTileDisplay(battle, visible);
    } else if (battle.State().mTileDisplayOn) {
      scene.DrawTileDisplay(battle, visible);
      // Without a selection the display lasts for one draw unless it is to be kept on.
      if (!battle.State().mTileDisplayKeepOn) battle.SetTileDisplay(false);
    }

    // The same tile serves the marker below and the second reaction dial further down.
    std::int32_t markedX = -1, markedY = -1;
    const bool targetSet = MarkedTile(battle, input, markedX, markedY);
    target.BeginQuads();
    // In the editor the hovered tile shows its brush and previews instead; a target tile shows.
    if (mapInput && PlayerViewsMap(battle) && !overUI && markedX >= 0 && markedY >= 0 &&
        (targetSet || !battle.State().mEditorMode)) {
      CTileQuads(target, visible).Quad(battle.GetUITexture(BATTLE_UI_TEXTURE_SELECT_TILE), markedX, markedY);
    }
    target.FlushQuads();

    // This is the phase that HasMapInput rejects, so the placements take the place of the
    // selection and hover marks.
    if (battle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT && input.forcePanelShown) {
      DrawForcePlacements(target, battle, visible, input);
    }
    // The battle's other tile overlays are the frame's next step.
    if (mapInput && PlayerViewsMap(battle)) DrawReactionChances(target, battle, markedX, markedY);
  }

  mIcons.QueueUnitIcons(battle, view, camera, mMarks);
  const CMVector3 eye = camera.mEye;
  // Sorted after the icon pass, which is handed mMarks, so that marks added there are put in order
  // as well.
  mMarks.SortMarks([&eye](const CDamageMark& a, const CDamageMark& b) {
    return CBattleUnitIcons::CompareMarksByDistance(a, b, eye);
  });
  if (CMDevice* device = CMDevice::GetSystemDevice()) mMarks.Render(device, camera.mView);
  // The particle effects and the see-through map objects are drawn with the map objects.
}

void CBattleUnitTiles::DrawEditorMarks(CBattleSceneTarget& target, const CBattleDisplay& battle,
                                       const CVisibleTiles& visible, const TUnitTilesInput& input) {
  if (!battle.State().mEditorMode) return;
  const CBattleMap& map = *battle.GetMap();
  CTileQuads quads(target, visible);
  if (input.editorGrid) {
    // Rect includes both corner tiles, hence the - 1, and cuts the whole map down to what is in
    // view.
    quads.Rect(battle.GetUITexture(BATTLE_UI_TEXTURE_EDITOR_GRID), 0, 0, map.GetWidth() - 1, map.GetHeight() - 1);
    // Under the scenario tool the grid shows whose each unit is, the listed one in white.
    if (battle.State().mEditorTool == EDITOR_TOOL_SCENARIOS) {
      for (std::int32_t y = visible.mMinY; y <= visible.mMaxY; ++y) {
        for (std::int32_t x = visible.mMinX; x <= visible.mMaxX; ++x) {
          // Visibility is asked first, so the map is read only for tiles that pass it.
          const CUnit* unit = visible.IsVisible(x, y) ? map.GetTile(x, y).unit : nullptr;
          // The occupant stands in one of the two sides' tables: its side is 0 or 1.
          if (!unit || unit->mSide < 0 || unit->mSide > 1) continue;
          const std::uint32_t colour =
              unit->mIndex == input.editorListSelection ? kWhite : kUnselectedDeployTile;
          // The side is added to the first texture's number, so the two sides' deploy textures
          // must follow each other in the list.
          quads.Quad(battle.GetUITexture(BATTLE_UI_TEXTURE_DEPLOY_TILE + static_cast<std::uint32_t>(unit->mSide)),
                     x, y, colour);
        }
      }
    }
  }
  // States 0 and 1 draw nothing. In state 2 the far corner follows the hovered tile; with no tile
  // hovered, or in a higher state, the stored end is used.
  if (input.brushState > 1) {
    const bool follows = input.brushState == 2 && input.hoverX >= 0 && input.hoverY >= 0;
    const std::int32_t endX = follows ? input.hoverX : input.brushEnd[0];
    const std::int32_t endY = follows ? input.hoverY : input.brushEnd[1];
    quads.Rect(battle.GetUITexture(BATTLE_UI_TEXTURE_UNIT_MOVE), input.brushStart[0], input.brushStart[1], endX,
               endY);
  }
  if (input.paste && input.hoverX >= 0 && input.hoverY >= 0 && input.paste->GetWidth() > 0 &&
      input.paste->GetHeight() > 0) {
    std::int32_t rect[4];
    // The four values are used as two opposite corner tiles, both included.
    input.paste->GetPasteRect(input.hoverX, input.hoverY, rect);
    quads.Rect(battle.GetUITexture(BATTLE_UI_TEXTURE_TILE_SHOW), rect[0], rect[1], rect[2], rect[3]);
  }
}

void CBattleUnitTiles::AddHookQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation,
                                   float u0, float v0, float u1, float v1, std::uint32_t colour) {
  // Outside CallUnitTileHooks the target is null and the quad is dropped. Both pointers are set
  // and cleared together, so testing one covers the other.
  if (!mHookTarget || !mHookTiles->IsVisible(x, y)) return;
  mHookTarget->AddTileQuad(texture, x, y, rotation, u0, v0, u1, v1, colour);
}

void CBattleUnitTiles::CallUnitTileHooks(CBattleSceneTarget& target, CBattleDisplay& battle,
                                         const CVisibleTiles& visible) {
  CSyncSeedGuard guard("DRAW_UNIT_TILE_CALLBACK");
  // Clears the pointers however the function is left, since they refer to the caller's objects and
  // would dangle after this draw.
  struct THookTarget {
    CBattleUnitTiles& tiles;
    THookTarget(CBattleUnitTiles& t, CBattleSceneTarget& target, const CVisibleTiles& visible) : tiles(t) {
      tiles.mHookTarget = &target;
      tiles.mHookTiles = &visible;
    }
    ~THookTarget() {
      tiles.mHookTarget = nullptr;
      tiles.mHookTiles = nullptr;
    }
  } hooks(*this, target, visible);
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    CSide& side = battle.GetSide(s);
    // Bounded by the array's size as well as by the side's count, so a count that is too large
    // cannot run past mUnits.
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const CUnit& unit = side.mUnits[i];
      // Only units standing on a tile of their own with a script attached are called: moving,
      // carried, removed and dead ones are passed over.
      if (unit.HasRoute() || unit.IsCarried() || unit.mRemoved || unit.mDead || !unit.mScript) continue;
      if (!visible.IsVisible(unit.mTileX, unit.mTileY)) continue;
      const TScriptNamedValue values[] = {{"ME", unit.GetId()}, {"", 0}};
      battle.CallScriptFunction("DRAW_UNIT_TILE_CALLBACK", unit.mScript, values);
    }
  }
}

void CBattleUnitTiles::DrawSelection(CBattleSceneTarget& target, CBattleDisplay& battle,
                                     const CVisibleTiles& visible, bool overUI) {
  const CUnit& unit = *battle.GetSelectedUnit();
  CTileQuads quads(target, visible);
  // No built-in fills a list of highlighted tiles: the tiles the unit can reach show as the
  // tile display's move marks.
  if (!overUI) {
    // Capped at the length of the route array. The route is hidden while the pointer is over the
    // interface, but the waypoint below is not.
    const std::uint32_t steps = std::min(unit.mRouteCount, MAX_ROUTE_STEPS);
    const std::uint32_t route = battle.GetUITexture(BATTLE_UI_TEXTURE_ROUTE);
    for (std::uint32_t i = 0; i < steps; ++i) quads.Quad(route, unit.mRoute[i].x, unit.mRoute[i].y);
  }
  // A unit with a route shows only that route; the waypoint and the flash belong to a standing
  // unit.
  if (unit.HasRoute()) return;
  const std::uint32_t waypoint = battle.GetUITexture(BATTLE_UI_TEXTURE_WAYPOINT);
  quads.Quad(waypoint, unit.mTileX, unit.mTileY);
  if (mSelectFlash == SELECT_FLASH_IDLE) return;
  for (std::int32_t i = 0; i < kFlashMarkers; ++i) {
    // The lift applies to quads queued after it is set. Marker 0 has no lift and falls on the
    // plain waypoint; the other three rise above it.
    target.SetQuadLift(FlashLift(mSelectFlash, i));
    quads.Quad(waypoint, unit.mTileX, unit.mTileY);
  }
  // Without this reset the quads queued later would float at the last marker's height.
  target.SetQuadLift(0.0f);
}

void CBattleUnitTiles::DrawForcePlacements(CBattleSceneTarget& target, CBattleDisplay& battle,
                                           const CVisibleTiles& visible, const TUnitTilesInput& input) {
  const CBattleMap& map = *battle.GetMap();
  const std::int32_t side = battle.State().mSideToMove;
  // The placement tables are read for sides 0 and 1 only, and the side also picks the texture, so
  // other values draw nothing.
  if (side < 0 || side > 1) return;
  const auto sideTexture = [&battle, side](std::uint32_t first) {
    return battle.GetUITexture(first + static_cast<std::uint32_t>(side));
  };
  CTileQuads quads(target, visible);
  target.BeginQuads();
  const std::uint32_t count = std::min<std::uint32_t>(map.mPlacementCount[side], MAX_MAP_PLACEMENTS);
  for (std::uint32_t i = 0; i < count; ++i) {
    const MapUnitPlacement& p = map.mPlacements[side][i];
    if (!map.IsPlayable(p.x, p.y)) continue;
    const bool fixed = (p.flags & kPlacementFixed) != 0;
    // A placement that is not the local player's shows the co-op texture. With the filter off all
    // of them appear, unfixed ones in grey; with it on only those with the filter bit appear, in
    // white whether fixed or not.
    if (!battle.IsLocalCoopOwner(p.team)) {
      const std::uint32_t coop = battle.GetUITexture(BATTLE_UI_TEXTURE_COOP);
      if (!input.placementFilter) {
        quads.Quad(coop, p.x, p.y, fixed ? kWhite : kUnfixedCoopPlacement);
      } else if (p.selection & kPlacementFiltered) {
        quads.Quad(coop, p.x, p.y);
      }
      continue;
    }
    // Bits 1 and 2 hold the mode: a selection of 5 has the filter bit set and mode 2. The mode
    // matters only for unfixed placements, where 0 picks the off texture and the rest the side's
    // own.
    const std::uint32_t mode = (p.selection >> 1) & 3u;
    std::uint32_t texture = sideTexture(BATTLE_UI_TEXTURE_FORCE_TILE);
    if (!fixed) texture = mode == 0 ? battle.GetUITexture(BATTLE_UI_TEXTURE_NON_FIXED_OFF)
                                    : sideTexture(BATTLE_UI_TEXTURE_NON_FIXED);
    quads.Quad(texture, p.x, p.y);
  }
  target.FlushQuads();
}

void CBattleUnitTiles::DrawReactionChances(CBattleSceneTarget& target, CBattleDisplay& battle, std::int32_t x,
                                           std::int32_t y) {
  const auto dial = [&target, &battle](const CUnit& unit) {
    // Sized for a dial with all its entries; the returned count says how many vertices to draw,
    // and 0 draws nothing.
    TOverlayVertex vertices[REACTION_CHANCE_ENTRIES * REACTION_CHANCE_TRIANGLES * 3];
    const std::uint32_t count = battle.ShowReactionChance(unit, vertices);
    if (count != 0) target.DrawOverlayTriangles(battle.GetReactTexture(), vertices, count);
  };
  const CUnit* selected = battle.GetSelectedUnit();
  if (selected) dial(*selected);
  const CBattleMap& map = *battle.GetMap();
  // Neither a target nor a hovered tile gives coordinates below 0, which end here after the
  // selected unit's dial is drawn.
  if (!map.IsOnMap(x, y)) return;
  const MapTile& tile = map.GetTile(x, y);
  const CUnit* other = tile.unit;
  // The selected unit already has its dial, so marking its own tile must not draw it twice.
  if (!other || other == selected) return;
  // The mask keeps the shift below within 0 to 24, one byte of sight per side.
  const std::uint32_t side = static_cast<std::uint32_t>(battle.State().mSideToMove) & 3u;
  // Only a byte of exactly 1 counts as seen: for side 2, sight 0x00010000 passes and 0x00020000
  // does not. A unit forced visible skips the test.
  const bool seen = other->mForceVisible || ((tile.sight >> (8u * side)) & 0xFFu) == 1u;
  if (seen) dial(*other);
}
