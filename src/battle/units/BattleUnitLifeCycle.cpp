// How units come into a battle and leave it: the one creation routine and the ways that use
// it (placements of the map, reinforcements, carry-over, script and editor units), the
// relinking of a unit table read back from a state, and the end of a battle.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattlePresenter.h"
#include "battle/units/ReinforcementPopupTexts.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "script/ScriptStrings.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kMessageCut = "_BP0TEXT";
constexpr std::int32_t kMaxTextureVariant = 255;  // the campaign keeps one byte of it

void SetCarryOver(CUnit& unit, bool carried) { unit.SetAttrib("System_Carryover", carried ? 1 : 0); }

}  // namespace

// Creation ----------------------------------------------------------------------------------------

// The one creation routine: a unit of the template on tile (x, y) of the side, at `slot` (or
// appended for -1), its script loaded and set up. Not yet on the map. Null when the side is full;
// more than 8 men is fatal.
CUnit* CBattleDisplay::CreateUnit(std::int32_t side, std::uint32_t templateIndex, std::int32_t x, std::int32_t y,
                                  std::int32_t heading, std::int32_t startState, std::int32_t menOverride,
                                  std::int32_t slot, std::int32_t team) {
  KASSERT(gSideArena != nullptr);
  if (!(templateIndex < gSideArena->mNumSquadTemplates)) KernelFatalError("index < mNumSquadTemplates", __FILE__, __LINE__);
  if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return nullptr;
  CSide& units = mSides[side];
  std::uint32_t at = slot < 0 ? units.mUnitCount : static_cast<std::uint32_t>(slot);
  if (at >= MAX_UNITS_PER_SIDE) return nullptr;

  const CSquadTemplate& squad = gSideArena->GetSquadTemplate(templateIndex);
  CUnit unit;
  std::int32_t men = menOverride != -1 ? menOverride : squad.GetSquadDef(esaManCount);
  unit.mSquadTemplate = templateIndex;
  unit.mSide = side;
  unit.mIndex = static_cast<std::int32_t>(at);
  unit.mStartState = static_cast<std::int8_t>(startState);
  unit.mTeam = team;
  unit.mScriptId = mUnitScriptCounter++;
  if (men > static_cast<std::int32_t>(MAX_UNIT_MEN)) {
    KernelFatalErrorF("Too many men in unit %u, max is %u", templateIndex, MAX_UNIT_MEN);
  }
  unit.mManCount = men < 0 ? 0 : static_cast<std::uint32_t>(men);
  std::memcpy(unit.mAttribs, squad.mAttribs, sizeof unit.mAttribs);
  std::memcpy(unit.mArrays, squad.mArrays, sizeof unit.mArrays);
  Presenter().CreateUnitVisual(side * 1000 + static_cast<std::int32_t>(at), templateIndex);
  SetUnitTurret(unit);
  LoadUnitScripts(unit);

  // The men stand on their tile before they choose how to wait there: the ground under them
  // picks the variant.
  unit.mTileX = x;
  unit.mTileY = y;
  unit.ResetManPositions();
  gSideArena->LoadUnitAnimFile(templateIndex);
  for (std::uint32_t man = 0; man < unit.mManCount; ++man) {
    std::int32_t anim = unit.PickManAnim("WAIT", man);
    if (anim >= 0) unit.SetManAnim(man, anim, true);
  }
  unit.SetMenFacing(heading);
  for (TMan& man : unit.mMen) man.turretHeading = man.turretTarget = man.heading;
  unit.mPlaced = 1;

  units.SetUnit(unit, at);
  CUnit& placed = units.mUnits[at];
  SetupUnitScript(placed, true);
  return &placed;
}

// What entering the tile's terrain costs a unit of the template (0 when nothing is charged).
std::int64_t CBattleDisplay::TerrainMoveCost(std::uint32_t templateIndex, std::int32_t x, std::int32_t y) {
  const CSquadTemplate& squad = gSideArena->GetSquadTemplate(templateIndex);
  std::uint32_t terrain = mMap->GetTile(x, y).terrain;
  if (squad.mSquadType == NO_SQUAD_TYPE || terrain >= MAX_TERRAIN_ROWS) return 0;
  const TTerrainType& row = gTerrain.rows[terrain];
  std::int64_t cost = row.moveCost[squad.mSquadType];
  if (row.seasonal) cost = cost * squad.GetSquadDef(esaSeasonalMultiplier) / 100;
  return cost;
}

// Parts of the unit life cycle.
bool CBattleDisplay::CanSpawnOn(std::uint32_t templateIndex, std::int32_t x, std::int32_t y) {
  if (IsTileBlocked(templateIndex, x, y)) return false;
  return TerrainMoveCost(templateIndex, x, y) <= gSideArena->GetSquadTemplate(templateIndex).GetSquadDef(esaAP);
}

// A unit on the tile or the nearest free one within `radius` rings, put on the map; with a carried
// template a second unit loaded into it. Null when no tile or no slot is free.
CUnit* CBattleDisplay::SpawnUnitNear(std::int32_t side, std::uint32_t templateIndex, std::int32_t x, std::int32_t y,
                                     std::int32_t heading, std::int32_t team, std::int32_t carriedTemplate,
                                     std::int32_t startState, bool carryOver, std::int32_t radius) {
  KASSERT(gSideArena != nullptr);
  if (!mMap || side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return nullptr;
  if (!(templateIndex < gSideArena->mNumSquadTemplates)) KernelFatalError("index < mNumSquadTemplates", __FILE__, __LINE__);
  bool found = mMap->IsOnMap(x, y) && !IsTileBlocked(templateIndex, x, y);
  for (std::int32_t r = 1; !found && r <= radius; ++r) {
    for (std::int32_t cx = x - r; !found && cx <= x + r; ++cx) {
      for (std::int32_t cy = y - r; cy <= y + r; ++cy) {
        if (std::abs(cx - x) < r && std::abs(cy - y) < r) continue;
        if (!mMap->IsPlayable(cx, cy) || !CanSpawnOn(templateIndex, cx, cy)) continue;
        x = cx;
        y = cy;
        found = true;
        break;
      }
    }
  }
  if (!found || mSides[side].mUnitCount >= MAX_UNITS_PER_SIDE) return nullptr;

  CUnit* unit = CreateUnit(side, templateIndex, x, y, heading, startState, -1, -1, team);
  if (!unit) return nullptr;
  SetCarryOver(*unit, carryOver);
  if (carriedTemplate >= 0 && mSides[side].mUnitCount < MAX_UNITS_PER_SIDE) {
    CUnit* carried = CreateUnit(side, static_cast<std::uint32_t>(carriedTemplate), x, y, heading, startState, -1, -1, team);
    if (carried) carried->mCarrier = unit->mIndex;
  }
  mMap->PlaceUnit(unit);
  return unit;
}

// A unit of the named template on the tile, put on the map; on a full side, with `allowReplace`, it
// takes the slot of the first unit off the map, else of the first dead one. Its id, or -1.
std::int32_t CBattleDisplay::CreateUnitOnTile(std::int32_t x, std::int32_t y, std::int32_t side,
                                              const char* templateName, std::int32_t menOverride, bool allowReplace) {
  if (!gSideArena || !mMap || !templateName) return -1;
  std::int32_t found = gSideArena->FindSquadTemplate(templateName);
  if (found < 0 || side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return -1;
  std::uint32_t templateIndex = static_cast<std::uint32_t>(found);
  // A tile off the map would be read as tile (0, 0); nothing is made there.
  if (!mMap->IsOnMap(x, y) || IsTileBlocked(templateIndex, x, y)) return -1;

  CSide& units = mSides[side];
  std::uint32_t slot = units.mUnitCount;
  if (slot >= MAX_UNITS_PER_SIDE && allowReplace) {
    for (std::uint32_t i = 0; i < units.mUnitCount && slot >= MAX_UNITS_PER_SIDE; ++i)
      if (units.mUnits[i].mRemoved) slot = i;
    for (std::uint32_t i = 0; i < units.mUnitCount && slot >= MAX_UNITS_PER_SIDE; ++i) {
      if (units.mUnits[i].mDead) {
        units.mUnits[i].Remove(1);
        slot = i;
      }
    }
    if (slot < MAX_UNITS_PER_SIDE) {
      ReleaseUnit(units.mUnits[slot]);
      // Whatever the old unit still carried is gone with it; it must not ride the new one.
      for (std::uint32_t i = 0; i < units.mUnitCount; ++i)
        if (units.mUnits[i].mCarrier == static_cast<std::int32_t>(slot)) units.mUnits[i].mCarrier = -1;
    }
  }
  if (slot >= MAX_UNITS_PER_SIDE) return -1;
  CUnit* unit = CreateUnit(side, templateIndex, x, y, 0, 0, menOverride, static_cast<std::int32_t>(slot), 0);
  if (!unit) return -1;
  mMap->PlaceUnit(unit);
  return unit->GetId();
}

// Frees the unit's model and script.
void CBattleDisplay::ReleaseUnit(CUnit& unit) {
  mEffects.StopUnitEffects(unit);
  Presenter().FreeUnitVisual(unit.GetId());
  if (unit.mScript) mScripts.RemoveInstance(unit.mScript);
  unit.mScript = nullptr;
  unit.CancelAllViz();
}

void CBattleDisplay::ReleaseUnitVisuals() {
  for (CSide& side : mSides)
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) ReleaseUnit(side.mUnits[i]);
}

// Both sides built from the map's placements.
void CBattleDisplay::CreateMapUnits() {
  if (!mMap) return;
  if (mParticles) mParticles->ClearEmitters();
  ReleaseUnitVisuals();
  for (CSide& side : mSides) side.Clear();
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    std::int32_t side = static_cast<std::int32_t>(s);
    for (std::uint32_t i = 0; i < mMap->mPlacementCount[s] && i < MAX_MAP_PLACEMENTS; ++i) {
      const MapUnitPlacement& p = mMap->mPlacements[s][i];
      bool reinforcement = (p.flags >> 1) != 0;
      bool make;
      if (mEditorMode) {
        // The editor shows every placement: what it stores again is what it shows.
        make = true;
      } else if (mMap->mDeployment == 2) {
        make = side == mSideToMove && !reinforcement;
      } else {
        // Reinforcements arrive with their group, never at the start.
        make = mPreviewMode || ((p.flags & 1) && !reinforcement);
      }
      if (!make || mSides[s].mUnitCount >= MAX_UNITS_PER_SIDE) continue;
      CUnit* unit = CreateUnit(side, p.squadTemplate, p.x, p.y, p.heading, p.startState, -1, -1, p.team);
      if (!unit) continue;
      unit->mReinforcement = p.flags;
      SetCarryOver(*unit, p.carryOver != 0);
      if (p.loadedTemplate >= 0 && mSides[s].mUnitCount < MAX_UNITS_PER_SIDE) {
        std::int32_t carrier = unit->mIndex;
        CUnit* carried = CreateUnit(side, static_cast<std::uint32_t>(p.loadedTemplate), p.x, p.y, p.heading,
                                    p.startState, -1, -1, p.team);
        if (carried) carried->mCarrier = carrier;
      }
    }
  }
  RebuildTileOccupancy();
}

// The reinforcement groups of the side due at this half-turn.
void CBattleDisplay::SpawnReinforcements(std::int32_t side) {
  if (!mMap || IsPreviewOrEditor() || side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return;
  std::uint32_t s = static_cast<std::uint32_t>(side);
  for (std::uint32_t g = 0; g < MAX_REINFORCEMENTS; ++g) {
    const ReinforcementEntry& group = mMap->mReinforcements[s][g];
    if (side + 2 * group.turn != mHalfTurn) continue;
    bool spawned = false;
    for (std::uint32_t i = 0; i < mMap->mPlacementCount[s] && i < MAX_MAP_PLACEMENTS; ++i) {
      const MapUnitPlacement& p = mMap->mPlacements[s][i];
      if (static_cast<std::uint32_t>(p.flags >> 1) != g + 1) continue;
      CUnit* unit = SpawnUnitNear(side, p.squadTemplate, p.x, p.y, p.heading, p.team, p.loadedTemplate, p.startState,
                                  p.carryOver != 0, REINFORCEMENT_RADIUS);
      if (!unit) continue;
      unit->mReinforcement = p.flags;
      if (!spawned) QueueReinforcementPopup(side, g);
      spawned = true;
      if (group.camera && mViz.GetVizQueue(0)) mViz.GetVizQueue(0)->AddCamera(unit->mTileX, unit->mTileY, 0, side);
    }
    if (spawned && !group.camera && mViz.GetVizQueue(0)) mViz.GetVizQueue(0)->AddDelay(1);
  }
}

// The pop-up's steps are queued on every machine, whichever side it views and whatever its
// string tables hold: they take sequence ids, run a script FUNCTION and take script strings,
// all of which the battle state and the replay of the turn must see alike everywhere. Only
// showing it is left to the machine that views the side and has a text for the key.
void CBattleDisplay::QueueReinforcementPopup(std::int32_t side, std::uint32_t group) {
  if (!mViz.GetVizQueue(0) || side < 0 || side >= static_cast<std::int32_t>(POPUP_TEXT_SIDES)) return;
  char key[sizeof(ReinforcementEntry::tag)];
  std::snprintf(key, sizeof key, "%.*s", static_cast<int>(sizeof key - 1), mMap->mReinforcements[side][group].tag);
  if (!key[0]) return;
  if (char* cut = std::strstr(key, kMessageCut)) *cut = '\0';

  if (!mPopupTexts) mPopupTexts = std::make_unique<CReinforcementPopupTexts>();
  CReinforcementPopupTexts& texts = *mPopupTexts;
  std::memcpy(texts.keys[side][group], key, sizeof key);
  std::int32_t picture = static_cast<std::int32_t>(texts.emptyPicture);
  std::int32_t paramCount = 0;
  std::int32_t headImage = mHelpersScript ? mHelpersScript->FindFunction("GetHeadImage", paramCount) : -1;
  if (headImage >= 0 && paramCount == 3) {
    const std::int32_t args[] = {side, static_cast<std::int32_t>(texts.pictureTag), REINFORCEMENT_PICTURE_WORK_STRING};
    mViz.GetVizQueue(0)->AddFunctionCall(-(headImage + 1), args, 3, mHelpersScript->GetId(), true);
    // The call leaves the picture's name in the work string; the pop-up reads it when it shows.
    std::int32_t minParams = 0, maxParams = 0;
    std::int32_t getWorkString = mBuiltins ? mBuiltins->FindFunction("GetWorkString", minParams, maxParams) : -1;
    if (getWorkString >= 0) {
      const std::int32_t index[] = {REINFORCEMENT_PICTURE_WORK_STRING};
      picture = mBuiltins->CallFunction(getWorkString, index, 1, nullptr);
    }
  }
  const std::int32_t popup[] = {static_cast<std::int32_t>(texts.screen), static_cast<std::int32_t>(texts.anim),
                                static_cast<std::int32_t>(texts.keyHandles[side][group]), picture};
  if (TVizItem* shown = mViz.GetVizQueue(0)->AddFunctionCall(BUILTIN_SHOW_UI_SCREEN, popup, 4, 0, false)) {
    shown->x = side + 1;
    shown->y = static_cast<std::int32_t>(group);
  }
}

// Whether this machine shows the queued pop-up: it views the pop-up's side, and its string tables
// have a text for the group's key.
bool CBattleDisplay::IsReinforcementPopupShown(const TVizItem& item) {
  const std::int32_t side = item.x - 1;
  if (side != mViewingSide || !mMap || !gStringStore || item.y < 0 ||
      item.y >= static_cast<std::int32_t>(MAX_REINFORCEMENTS))
    return false;
  char key[sizeof(ReinforcementEntry::tag)];
  std::snprintf(key, sizeof key, "%.*s", static_cast<int>(sizeof key - 1), mMap->mReinforcements[side][item.y].tag);
  if (!key[0] || !gStringStore->HasString(key)) return false;
  const char16_t* text = gStringStore->GetString(key);
  return text && text[0];
}

// A campaign's carried-over unit on the tile; its index, or -1.
std::int32_t CBattleDisplay::PlaceCarryoverUnit(std::int32_t x, std::int32_t y, std::int32_t side,
                                                const TCarryoverRecord& record) {
  if (!gSideArena) return -1;
  std::int32_t templateIndex = record.templatePlusOne - 1;
  // The record comes from the player's campaign file: a template that is not there is refused.
  if (templateIndex < 0 || templateIndex >= static_cast<std::int32_t>(gSideArena->mNumSquadTemplates)) {
    KernelWarning("Carryover: no squad template %d", templateIndex);
    return -1;
  }
  std::int32_t id = CreateUnitOnTile(x, y, side, gSideArena->GetSquadTemplateName(static_cast<std::uint32_t>(templateIndex)),
                                     -1, false);
  CUnit* unit = GetUnit(id);
  if (!unit) return -1;
  std::int32_t variant = static_cast<std::int32_t>(record.variant & ~CARRYOVER_HAS_DATA) - 1;
  unit->mTextureVariant = variant < 0 || variant > kMaxTextureVariant ? 0 : variant;
  SetCarryOver(*unit, true);
  if (record.variant & CARRYOVER_HAS_DATA) {
    std::int32_t array = gSideArena->FindAttribArray("Carryover_Data");
    if (array < 0) array = gSideArena->AddAttribArray("Carryover_Data");
    if (array < 0 || array >= static_cast<std::int32_t>(MAX_ARRAY_ATTRIBS)) {
      KernelWarning("Carryover: Failed to AddAttribArray");
    } else {
      for (std::uint32_t i = 0; i < 7; ++i) unit->mArrays[array][i] = record.data[i];
    }
  }
  if (record.men > 0 && static_cast<std::uint32_t>(record.men) < unit->mManCount) {
    for (std::uint32_t man = static_cast<std::uint32_t>(record.men); man < unit->mManCount; ++man) {
      unit->mMen[man].SetLife(MAN_DEAD);
    }
    unit->ResetManPositions();
  }
  return unit->mIndex;
}

// After a unit table was read back: the unit's script by its id, its carrier from its stored
// reference, and with `withVisual` its model and script set up again.
void CBattleDisplay::RelinkUnit(CUnit& unit, bool withVisual) {
  unit.mChainHead = nullptr;
  unit.mScript = unit.mScriptId != 0 ? mScripts.FindInstanceById(unit.mScriptId) : nullptr;
  std::uint32_t carrier = static_cast<std::uint32_t>(unit.mCarrier);
  unit.mCarrier = -1;
  if (carrier != 0 && carrier != 0xFFFFFFFFu) {
    std::int32_t side = static_cast<std::int32_t>(carrier >> 24);
    std::int32_t index = static_cast<std::int32_t>(carrier & 0xFFFFFF) - 1;
    if (side == unit.mSide && index >= 0 && index < static_cast<std::int32_t>(mSides[side].mUnitCount) &&
        index != unit.mIndex) {
      unit.mCarrier = index;
    } else {
      KernelWarning("Unit %d names carrier %X, which is not a unit of its side", unit.GetId(), carrier);
    }
  }
  // The men's animations play by the template's unit file, as for a unit made anew.
  if (gSideArena && unit.mSquadTemplate < gSideArena->mNumSquadTemplates) gSideArena->LoadUnitAnimFile(unit.mSquadTemplate);
  if (!withVisual) return;
  Presenter().CreateUnitVisual(unit.GetId(), unit.mSquadTemplate);
  SetUnitTurret(unit);
  if (!unit.mScript) LoadUnitScripts(unit);
  SetupUnitScript(unit, false);
  if (unit.mTextureName[0]) SetUnitTexture(unit, unit.mTextureName, nullptr);
}

// The battle's result: the first winner stays. The end-of-battle screen follows after `delay` ticks
// (the default when it is not above 0).
void CBattleDisplay::EndBattle(std::int32_t winner, std::int32_t delay) {
  if (mWinner == NO_WINNER) {
    ScoreBattle();
    mSelectedUnit = -1;
    mWinner = winner;
    KernelDebugPrint("The battle is over: side %d wins", winner);
    std::int32_t setting = gTweak[TWEAK_BATTLE_WIN_DELAY];
    mEndCountdown = delay > 0 ? delay : (setting > 0 ? setting : DEFAULT_END_DELAY);
    CollectCarryover();
  }
  mPopupShown = 0;
}
