// The scenario editor's operations on the battle map: objects placed at the cursor and
// dragged, units placed, loaded and removed, and a new empty scenario.
#include "battle/editor/BattleEditMode.h"

#include "battle/BattleDisplay.h"

#include "battle/screen/AchievementGoalTexts.h"
#include "battle/editor/EditorPasteUnits.h"
#include "battle/seams/BattleInput.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/GameContext.h"
#include "battle/seams/BattleUI.h"
#include "data/StringStore.h"
#include "kernel/diagnostics/KernelMessageBox.h"
#include "kernel/maths/KernelRandom.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float kTileWorld = 32.0f;
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
// The largest scale variation step: a variation v gives 1 + (random & 511) * v / 511.
constexpr std::int32_t kScaleSteps = 511;
// Flags B bit of a definition that may be placed freely with Ctrl held.
constexpr std::uint8_t kFreePlacement = OBJECT_EDGE;

// A text the editor set since the last save goes; a tag the campaign's table holds reads its
// saved text again.
void RemoveRuntimeText(const char* tag) {
  if (tag[0] && gStringStore->HasRuntimeString(tag)) gStringStore->RemoveString(tag);
}

// The texts the editor made for its markers since the last save: the markers go with the text
// manager, and their texts must not reach the next save's table.
void RemoveMarkerTexts(const CBattleTextManager* texts) {
  if (!texts || !gStringStore) return;
  for (std::uint32_t i = 0; i < texts->GetCount(); ++i) {
    const TBattleText& marker = texts->GetEntry(i);
    if (marker.id < FIRST_SCENARIO_MARKER_ID || !CBattleDisplay::IsTextTagOf(marker.tag, MARKER_TAG_PREFIX)) continue;
    RemoveRuntimeText(marker.tag);
  }
}

// The messages typed for the reinforcement groups since the last save, under whatever tag the
// group holds (the panel writes to a tag read from the map file too): a new message's tag was
// never saved, and an edited one's text would be written over the saved scenario's.
void RemoveReinforcementTexts(const CBattleMap& map) {
  if (!gStringStore) return;
  for (const auto& side : map.mReinforcements) {
    for (const ReinforcementEntry& group : side) RemoveRuntimeText(group.tag);
  }
}

// The tile a world point lies on, and the point's offset within it.
void SplitWorldPoint(float wx, float wz, std::int32_t& x, std::int32_t& y, float& offsetX, float& offsetZ) {
  const float fx = std::floor(wx / kTileWorld);
  const float fy = std::floor(-wz / kTileWorld);
  x = static_cast<std::int32_t>(fx);
  y = static_cast<std::int32_t>(fy);
  offsetX = wx - fx * kTileWorld;
  offsetZ = wz + fy * kTileWorld;
}

}  // namespace

// The brush's object at its map point: snapped to the object's placement point (an edge object with
// Ctrl held stays where it is put), turned and scaled; false when nothing was placed (no object, an
// object without terrain, 8192 objects).
bool CBattleEditMode::PlaceMapObject() {
  const TEditorBrush& brush = mState.mEditorBrush;
  const CObjectDef* def = brush.object;
  if (!Map() || !def) return false;
  if (def->terrain == OBJECT_TERRAIN_UNKNOWN) {
    KernelMessageBoxA("Object has no terrain definition in this campaign.", "Error", KERNEL_MB_STOP);
    return false;
  }
  if (Map()->GetObjectCount() >= MAX_MAP_OBJECTS) return false;

  float position[3] = {kTileWorld * brush.pointX, 0.0f, -kTileWorld * brush.pointY};
  // The look of an object is no part of the battle: the shared generator, never the
  // synchronised one, so that placing objects leaves the battle's draws alone.
  std::int32_t degrees = brush.objectDegrees;
  if (def->flagsB & OBJECT_RANDROT) degrees = static_cast<std::int32_t>(static_cast<std::uint32_t>(RandomNumber()) % 360u);
  const bool free = (def->flagsB & kFreePlacement) && mBattle.Input().IsKeyDown(BATTLE_KEY_CONTROL);
  if (!free) {
    // An edge object lies along the edge it snapped to: the top edge unturned, then a
    // quarter turn for each edge clockwise.
    const std::int32_t edge = Map()->SnapObjectPosition(def, position);
    if (edge >= 0 && brush.snapRotation) degrees = edge * 90;
  }
  float scale = 1.0f;
  if (def->randScale != 0.0f) {
    scale = 1.0f + static_cast<float>(RandomNumber() & kScaleSteps) * def->randScale / static_cast<float>(kScaleSteps);
  }

  ++Map()->mRebuildSuspended;
  MapObject* object = Map()->AddObject(position[0] / kTileWorld, -position[2] / kTileWorld, def);
  --Map()->mRebuildSuspended;
  if (!object) return false;
  object->rotation = static_cast<float>(degrees) * kRadiansPerDegree;
  object->scale = scale;
  object->drawFlag = brush.objectDrawFlag;
  CBattleMap::BuildObjectTransform(*object);
  Map()->RebuildTileFlags();
  return true;
}

// The picked objects moved to the drag tile, each keeping its offset within its own tile.
void CBattleEditMode::DragMapObjects() {
  const TEditorBrush& brush = mState.mEditorBrush;
  if (!Map() || brush.selectedObjects.empty() || brush.dragX < 0 || brush.dragY < 0) return;
  for (std::uint32_t id : brush.selectedObjects) {
    MapObject* object = Map()->FindObjectById(id);
    if (!object) continue;
    std::int32_t x, y;
    float offsetX, offsetZ;
    SplitWorldPoint(object->X(), object->Z(), x, y, offsetX, offsetZ);
    object->transform[3][0] = kTileWorld * static_cast<float>(brush.dragX) + offsetX;
    object->transform[3][2] = -kTileWorld * static_cast<float>(brush.dragY) + offsetZ;
    object->transform[3][1] = Map()->ObjectHeightAt(object->def, object->X() / kTileWorld, -object->Z() / kTileWorld);
  }
  Map()->RebuildTileFlags();
}

// A unit taken out of its side in the editor; the units after it keep their pictures.
void CBattleEditMode::RemoveEditedUnit(CUnit& unit) {
  CSide& side = Sides()[unit.mSide];
  const auto index = static_cast<std::uint32_t>(unit.mIndex);
  const std::int32_t sideBase = unit.mSide * 1000;
  // The units after it move down one place, and their pictures are kept under their ids.
  mBattle.ReleaseUnit(unit);
  for (std::uint32_t i = index + 1; i < side.mUnitCount; ++i)
    mBattle.Presenter().FreeUnitVisual(sideBase + static_cast<std::int32_t>(i));
  side.RemoveUnit(index);
  for (std::uint32_t i = index; i < side.mUnitCount; ++i)
    mBattle.Presenter().CreateUnitVisual(sideBase + static_cast<std::int32_t>(i), side.mUnits[i].mSquadTemplate);
}

// With Delete held the unit on the cursor tile goes (what it carries first); else a unit of the
// brush's template is loaded into the unit there (when it carries none yet) or placed on the empty
// tile for the editor's side; a side holds at most 64.
void CBattleEditMode::EditUnitAtCursor() {
  const TEditorBrush& brush = mState.mEditorBrush;
  const std::int32_t x = brush.cursorX, y = brush.cursorY;
  if (!Map() || !gSideArena || !Map()->IsOnMap(x, y)) return;
  CUnit* onTile = Map()->GetTile(x, y).unit;
  if (mBattle.Input().IsKeyDown(EDITOR_ERASE_KEY)) {
    if (!onTile) return;
    // A carrier goes only once it is empty: what it carries goes first.
    CUnit* loaded = mBattle.FindLoadedUnit(*onTile);
    RemoveEditedUnit(loaded ? *loaded : *onTile);
    mBattle.RebuildTileOccupancy();
    return;
  }
  if (brush.unitTemplate < 0 || static_cast<std::uint32_t>(brush.unitTemplate) >= gSideArena->mNumSquadTemplates) return;
  const auto templateIndex = static_cast<std::uint32_t>(brush.unitTemplate);
  if (onTile) {
    // A placement keeps one loaded unit: a second would be lost when the scenario is saved.
    if (mBattle.FindLoadedUnit(*onTile) || Sides()[onTile->mSide].mUnitCount >= MAX_UNITS_PER_SIDE) return;
    const std::int32_t carrier = onTile->mIndex;
    CUnit* unit = mBattle.CreateUnit(onTile->mSide, templateIndex, x, y, 0, 0, -1, -1, onTile->mTeam);
    if (unit) unit->mCarrier = carrier;
    return;
  }
  if (mState.mEditorSide < 0 || mState.mEditorSide >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return;
  if (Sides()[mState.mEditorSide].mUnitCount >= MAX_UNITS_PER_SIDE) return;
  CUnit* unit = mBattle.CreateUnit(mState.mEditorSide, templateIndex, x, y, 0, 0, -1, -1, 0);
  if (unit) Map()->PlaceUnit(unit);
}

// The reinforcement tool on the unit at (x, y) and the unit it carries: their group bits become
// `code` (0 none, else group + 1); with `ownSideOnly` only a unit of the editor's side is touched.
// Placements stored, the points shown again.
void CBattleEditMode::GroupUnitAtTile(std::int32_t x, std::int32_t y, std::uint8_t code, bool ownSideOnly) {
  if (!Map() || !Map()->IsOnMap(x, y)) return;
  CUnit* unit = Map()->GetTile(x, y).unit;
  if (!unit || (ownSideOnly && unit->mSide != mState.mEditorSide)) return;
  // Bit 0 (a fixed unit) is the placement's own; the group takes the bits above it.
  const auto group = [code](CUnit& member) {
    member.mReinforcement = static_cast<std::uint8_t>((member.mReinforcement & 1) | (code << 1));
  };
  group(*unit);
  if (CUnit* loaded = mBattle.FindLoadedUnit(*unit)) group(*loaded);
  Map()->StoreUnitPlacements(Sides());
  mState.mEditorUnsaved = 1;
  RefreshScenEdPoints();
}

// The panels' team for the unit at (x, y) while a team panel is open: the AI data panel (kind 1)
// gives its team to a unit of side 1, and to one of side 0 only with Ctrl held; the co-op panel
// (kind 2) to any unit. Placements stored; true when a unit joined.
bool CBattleEditMode::AssignUnitTeam(std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t team, bool ctrl) {
  if (!Map() || !Map()->IsOnMap(x, y)) return false;
  CUnit* unit = Map()->GetTile(x, y).unit;
  if (!unit) return false;
  // The AI teams are the computer's: a unit of side 0 joins one only when asked for with Ctrl.
  if (kind == 1 && unit->mSide != 1 && !(unit->mSide == 0 && ctrl)) return false;
  unit->mTeam = team;
  Map()->StoreUnitPlacements(Sides());
  mState.mEditorUnsaved = 1;
  return true;
}

// The clipboard put down centred on (x, y): its tiles, objects and units as the copy options say;
// units only where the tile is free and the side has room. Placements stored.
void CBattleEditMode::PasteEditorClipboard(CClipboard& clipboard, std::int32_t x, std::int32_t y) {
  if (!Map() || !Map()->IsOnMap(x, y)) return;
  CEditorPasteUnits units(mBattle);
  clipboard.Paste(x, y, *Map(), &units);
  Map()->RebuildTileFlags();
  mState.mEditorUnsaved = 1;
}

// The tile a new scenario is filled with: the default ground when the editor's tile set (or the
// default set) holds it, else the set's first tile; -1 without tiles.
std::int32_t CBattleEditMode::NewScenarioBaseTile() const {
  if (!gTileSets || gTileSets->GetSetCount() == 0) return -1;
  std::uint32_t set = gTileSets->GetDefaultSet();
  if (mState.mEditorSet >= 0 && static_cast<std::uint32_t>(mState.mEditorSet) < gTileSets->GetSetCount())
    set = static_cast<std::uint32_t>(mState.mEditorSet);
  if (set >= gTileSets->GetSetCount()) return -1;
  const TTileSet& chosen = gTileSets->GetSet(set);
  if (chosen.defCount == 0) return -1;
  // The default ground when the set holds it, else the set's first tile.
  if (gTileSets->HasDefaultTile()) {
    const std::uint32_t tile = gTileSets->GetDefaultTile();
    if (tile >= chosen.firstDef && tile - chosen.firstDef < chosen.defCount) return static_cast<std::int32_t>(tile);
  }
  return static_cast<std::int32_t>(chosen.firstDef);
}

// The texts the editor made for the scenario's markers and goals since its last save go, as the
// edit is thrown away (a new scenario, leaving the editor, another scenario opened): the next save
// must not write them into a campaign's table. Shared marker strings, the texts a saved scenario
// keeps in its table and every other text stay.
void CBattleEditMode::DropUnsavedEditorTexts() {
  RemoveMarkerTexts(mBattle.GetTextManager());
  if (!Map()) return;
  RemoveReinforcementTexts(*Map());
  if (!Map()->mGoalBlock) return;
  for (std::uint32_t g = 0; g < Map()->mGoalCount; ++g) RemoveGoalTexts(Map()->mGoalBlock[g]);
}

// A new map of the new-scenario panel's size with a 16-tile border round it, its units made from
// its placements; filled with the base tile of the editor's tile set unless the editor's no-fill
// option is on or `keepTiles` keeps the old map's content (moved by the offsets). False when the
// size is refused.
bool CBattleEditMode::NewScenario(bool keepTiles) {
  if (!Map()) return false;
  const TNewScenarioValues& values = mState.mNewScenario;
  const std::int32_t width = values.width + 2 * MAP_BORDER;
  const std::int32_t height = values.height + 2 * MAP_BORDER;
  const std::int32_t baseTile = keepTiles ? -1 : NewScenarioBaseTile();
  // A new scenario's markers, goals and reinforcement groups are its own: the old ones go (the
  // goals and groups with the resize below) and their texts made since the last save with
  // them. A size the map refuses leaves the scenario whole, its markers and texts too.
  if (!keepTiles && CBattleMap::IsValidSize(width, height)) {
    DropUnsavedEditorTexts();
    mBattle.CreateTextManager();
  }
  const char* style = gTileSets && values.style < gTileSets->GetStyleCount() ? gTileSets->GetStyleName(values.style) : "";
  // The panel's offsets may step below 0; the new map never starts before the old one.
  if (!Map()->ResizeMap(width, height, std::max(values.offsetX, 0), std::max(values.offsetY, 0), style, keepTiles, 0)) {
    return false;
  }
  if (!keepTiles) {
    // A group's message tag kept would share the old scenario's saved text with the new one,
    // or name a text just dropped.
    for (auto& side : Map()->mReinforcements) std::fill(std::begin(side), std::end(side), ReinforcementEntry{});
    // The old scenario's achievement state goes with it: the dialog starts with nothing chosen
    // and nothing deleted, over the scenario script's own achievements.
    mBattle.RegisterAchievementFunctions(nullptr, mState.mAchievementSlots);
    mBattle.Game().ResetAutoAchievements(mState.mSetup.scenarioPath.c_str());
  }
  if (CCombat* combat = mBattle.GetCombat()) combat->InitRouteGrid(Map());
  mState.mTileFlagBits.assign((static_cast<std::size_t>(Map()->GetWidth()) * Map()->GetHeight() + 31) / 32, 0);
  mBattle.CreateMapUnits();
  mBattle.UI().HideScreen("NewScen");
  mState.mEditorBrush.selectedObjects.clear();
  mState.mSelectedUnit = -1;
  if (mState.mEditorNoFill || keepTiles || baseTile < 0) return true;
  for (std::int32_t y = 0; y < Map()->GetHeight(); ++y)
    for (std::int32_t x = 0; x < Map()->GetWidth(); ++x)
      Map()->PlaceTile(baseTile, x, y, 0, mState.mEditorAutoEdge != 0, false, true);
  Map()->RebuildTileFlags();
  return true;
}
