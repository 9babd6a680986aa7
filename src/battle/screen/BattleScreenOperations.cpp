// Operations of the battle screen that built-ins and the front end call: tile removal, the
// tooltip over the map, a man's effect, plug-in calls, the scenario list, the force panel's
// affordability test and the new-scenario panel.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleAssets.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/EditorPanels.h"
#include "battle/seams/ForceControl.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <algorithm>

namespace {

// The new scenario's sides, in tiles.
constexpr std::int32_t kNewScenarioMinSide = 16;
constexpr std::int32_t kNewScenarioMaxSide = 64;

}  // namespace

// Clears layers 1 and 2 of the tile where they hold the tile id (bit 31 aside); with `autoEdge`,
// the automatic tile variants around it are chosen again. Callers pass a tile on the map.
void CBattleDisplay::RemoveTile(std::int32_t x, std::int32_t y, std::uint32_t tileId, bool autoEdge) {
  if (!mMap || !mMap->IsOnMap(x, y)) return;
  MapTile& tile = mMap->GetTile(x, y);
  bool cleared = false;
  for (std::uint32_t layer = 1; layer <= 2; ++layer) {
    if ((tile.layers[layer] & 0x7FFFFFFFu) != tileId) continue;
    tile.layers[layer] = 0;
    tile.rotation[layer] = 0;
    cleared = true;
  }
  if (!cleared) return;
  if (autoEdge) mMap->RecomputeTileRegion(x, y, mMap->GetStyleIndex());
  // The ground the removed tile gave goes with it.
  mMap->ResetTileTerrain(x, y);
  tile.undamagedTerrain = tile.terrain;
  mMap->ResolveTerrain(tile);
}

// One more line of the tooltip shown over the map.
void CBattleDisplay::AddTileTooltip(const CKString& text) {
  if (!mTileTooltipText.IsEmpty()) mTileTooltipText += u"\n";
  mTileTooltipText += text;
}

// Starts the effect and makes it follow the man; the instance, or -1 when it did not start.
std::int32_t CBattleDisplay::AttachManEffect(CUnit& unit, std::uint32_t man, std::int32_t effect) {
  if (!mParticles || man >= MAX_UNIT_MEN) return -1;
  TBattleEffectAnchor anchor;
  anchor.kind = EBattleEffectAnchor::Man;
  anchor.side = unit.mSide;
  anchor.index = unit.mIndex;
  anchor.man = static_cast<std::int32_t>(man);
  const std::int32_t defined = mEffects.EffectOfSlot(0, effect);
  std::int32_t instance = defined >= 0 ? mParticles->StartEffect(defined, 0) : -1;
  if (instance < 0) return -1;
  mParticles->SetAnchor(static_cast<std::uint32_t>(instance), anchor);
  Presenter().AttachManEffect(instance, unit.GetId(), man);
  return instance;
}

// The FUNCTION in every plug-in that has it and takes at most `count` values; the last result, 0
// when none ran.
std::int32_t CBattleDisplay::CallPluginFunction(const char* name, const std::int32_t* args, std::int32_t count) {
  std::int32_t result = 0;
  for (const TBattlePlugin& plugin : mPlugins) {
    if (!plugin.script) continue;
    std::int32_t paramCount = 0;
    std::int32_t function = plugin.script->FindFunction(name, paramCount);
    if (function < 0 || count < paramCount) continue;
    result = plugin.script->CallFunction(function, args, paramCount);
  }
  return result;
}

// Finds the scenario-selection list "ScenSelList" (fatal when the UI has none).
CUIObject* CBattleDisplay::GetScenarioList() {
  CUIManager* manager = GetUIManager();
  mScenarioList = manager ? manager->FindObject("ScenSelList") : nullptr;
  if (!mScenarioList) KernelFatalError("Missing ScenSelList UI object", __FILE__, __LINE__);
  return mScenarioList;
}

// Whether the force panel offers a unit not yet bought up to its maximum that the points left pay
// for; false without the panel.
bool CBattleDisplay::CanBuyMoreForces() {
  CForceControlPanel* panel = ForcePanel();
  if (!panel || !gSideArena) return false;
  std::int32_t points = panel->GetRemainingPoints();
  for (std::uint32_t i = 0; i < panel->GetOfferCount(); ++i) {
    TForceOffer offer = panel->GetOffer(i);
    if (offer.squadTemplate >= gSideArena->mNumSquadTemplates) continue;
    if (offer.bought < offer.maximum && gSideArena->GetSquadTemplate(offer.squadTemplate).mCost <= points) return true;
  }
  return false;
}

// The new-scenario panel's starting values, then its screen.
void CBattleDisplay::OpenNewScenarioPanel() {
  TNewScenarioValues& values = mNewScenario;
  if (mCopySelected) {
    std::int32_t left = std::min(mCopyCorners[0][0], mCopyCorners[1][0]);
    std::int32_t right = std::max(mCopyCorners[0][0], mCopyCorners[1][0]);
    std::int32_t top = std::min(mCopyCorners[0][1], mCopyCorners[1][1]);
    std::int32_t bottom = std::max(mCopyCorners[0][1], mCopyCorners[1][1]);
    values.offsetX = left - MAP_BORDER;
    values.offsetY = top - MAP_BORDER;
    values.width = right - left + 1;
    values.height = bottom - top + 1;
  } else {
    values.offsetX = values.offsetY = 0;
    values.width = mMap ? mMap->GetWidth() - 2 * MAP_BORDER : 0;
    values.height = mMap ? mMap->GetHeight() - 2 * MAP_BORDER : 0;
    // A map without a playable area (a scenario not made yet) offers the smallest new one:
    // the size buttons could not bring a size below it back.
    values.width = std::clamp(values.width, kNewScenarioMinSide, kNewScenarioMaxSide);
    values.height = std::clamp(values.height, kNewScenarioMinSide, kNewScenarioMaxSide);
  }
  values.style = mMap ? mMap->GetStyleIndex() : 0;
  if (mEditorTool == EDITOR_TOOL_TILES && gTileSets && mEditorTileDef >= 0 &&
      static_cast<std::uint32_t>(mEditorTileDef) < gTileSets->GetDefCount()) {
    std::uint32_t style = gTileSets->GetDef(static_cast<std::uint32_t>(mEditorTileDef)).style;
    if (style != TILE_STYLE_NOSTYLE) values.style = style;
  }
  UI().ShowScreen("NewScen");
}

// The item-draw answer of the editor's tile list: message 16 gives -1 and message 1 gives 0 without
// drawing; any other draws the thumbnail of tile definition `defIndex` in a square at the left of
// the item (whose left edge moves past it) and gives 0.
std::int32_t CBattleDisplay::DrawTileListItem(std::int32_t defIndex, KernelRect& rect, std::uint32_t message) {
  if (message == 16) return -1;
  if (message == 1) return 0;
  std::int32_t side = rect.bottom - rect.top;
  std::int32_t left = rect.left;
  std::int32_t top = rect.top;
  rect.left = left + side + 1;
  if (!gTileSets || defIndex < 0 || static_cast<std::uint32_t>(defIndex) >= gTileSets->GetDefCount() || side <= 0) {
    return 0;
  }
  const TTileDef& def = gTileSets->GetDef(static_cast<std::uint32_t>(defIndex));
  std::int32_t columns = 1, rows = 1;
  for (std::uint32_t cy = 0; cy < TILE_DEF_SIZE; ++cy) {
    for (std::uint32_t cx = 0; cx < TILE_DEF_SIZE; ++cx) {
      if (!(def.Cell(cx, cy).flags & TILE_CELL_TEXTURED)) continue;
      columns = std::max(columns, static_cast<std::int32_t>(cx) + 1);
      rows = std::max(rows, static_cast<std::int32_t>(cy) + 1);
    }
  }
  std::int32_t size = std::min(side / columns, side / rows);
  for (std::uint32_t cy = 0; cy < TILE_DEF_SIZE; ++cy) {
    for (std::uint32_t cx = 0; cx < TILE_DEF_SIZE; ++cx) {
      const TTileCell& cell = def.Cell(cx, cy);
      if (!(cell.flags & TILE_CELL_TEXTURED)) continue;
      std::int32_t width = 0, height = 0;
      Assets().GetTextureSize(cell.texture, width, height);
      float halfU = width > 0 ? 0.5f / static_cast<float>(width) : 0.0f;
      float halfV = height > 0 ? 0.5f / static_cast<float>(height) : 0.0f;
      TTexturedQuad quad;
      quad.texture = cell.texture;
      quad.left = static_cast<float>(left + static_cast<std::int32_t>(cx) * size);
      quad.top = static_cast<float>(top + static_cast<std::int32_t>(cy) * size);
      quad.right = quad.left + static_cast<float>(size);
      quad.bottom = quad.top + static_cast<float>(size);
      quad.u0 = static_cast<float>(cell.texX) / 8.0f + halfU;
      quad.u1 = static_cast<float>(cell.texX) / 8.0f + 1.0f / 8.0f - halfU;
      quad.v0 = static_cast<float>(cell.texY) / 8.0f + halfV;
      quad.v1 = static_cast<float>(cell.texY) / 8.0f + 1.0f / 8.0f - halfV;
      quad.colour = 0xFFFFFFFFu;
      Presenter().DrawTexturedQuad(quad);
    }
  }
  return 0;
}
