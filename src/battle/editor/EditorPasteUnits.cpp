/*
 * Makes units for a clipboard paste on behalf of the battle, refusing with null before anything is
 * created when the side, template, tile or room does not allow it.
 */
#include "battle/editor/EditorPasteUnits.h"

#include "battle/BattleDisplay.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

std::uint32_t CEditorPasteUnits::GetUnitCount(std::uint32_t side) const {
  // A side out of range reports itself full, so a count taken before creating leaves no room
  // there.
  return side < MAX_BATTLE_SIDES ? mBattle.GetSide(side).mUnitCount : MAX_UNITS_PER_SIDE;
}

CUnit* CEditorPasteUnits::CreateUnit(std::uint32_t side, std::uint32_t squadTemplate, std::int32_t x,
                                     std::int32_t y, std::int32_t heading, std::int32_t startState,
                                     std::int32_t team, CUnit* carrier) {
  CBattleMap* map = mBattle.GetMap();
  if (!map || !gSideArena || side >= MAX_BATTLE_SIDES || squadTemplate >= gSideArena->GetSquadTemplateCount())
    return nullptr;
  if (mBattle.GetSide(side).mUnitCount >= MAX_UNITS_PER_SIDE || !map->IsOnMap(x, y)) return nullptr;
  // A pasted unit never takes the tile of a unit already there; a carried one rides with its
  // carrier and takes no tile.
  if (!carrier && map->GetTile(x, y).unit) return nullptr;
  CUnit* unit = mBattle.CreateUnit(static_cast<std::int32_t>(side), squadTemplate, x, y, heading, startState, -1, -1, team);
  // The link is the carrier's place within its side, not its id: for unit 3 of side 1, shown under
  // id 1003, it is 3. The side is not recorded here, so the carrier has to be of the same side.
  if (unit && carrier) unit->mCarrier = carrier->mIndex;
  return unit;
}

const CSide* CEditorPasteUnits::GetSides() const { return &mBattle.GetSide(0); }
