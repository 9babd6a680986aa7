/*
 * Reads and writes a unit's attributes and takes it off the map. Current values sit in the unit at
 * a slot the side arena assigns, while base values come from its squad template.
 */
#include "world/Unit.h"

#include "kernel/KernelReport.h"
#include "world/BattleMap.h"
#include "world/SideArena.h"

CUnit::CUnit() = default;

static std::int32_t SlotOf(std::int32_t attrib) {
  CheckRequiredSquadAttrib(attrib);
  std::int32_t slot = gSideArena ? gSideArena->mSlots[attrib] : -1;
  // Every slot outside mAttribs becomes -1, for which GetSquadDef returns 0 and SetSquadDef does
  // nothing.
  return slot >= 0 && slot < static_cast<std::int32_t>(MAX_VALUE_ATTRIBS) ? slot : -1;
}

std::int32_t CUnit::GetSquadDef(std::int32_t attrib) const {
  std::int32_t slot = SlotOf(attrib);
  return slot < 0 ? 0 : mAttribs[slot];
}

void CUnit::SetSquadDef(std::int32_t attrib, std::int32_t value) {
  std::int32_t slot = SlotOf(attrib);
  if (slot >= 0) mAttribs[slot] = value;
}

std::int32_t CUnit::GetBaseSquadDef(std::int32_t attrib) const { return GetSquadTemplate().GetSquadDef(attrib); }

const CSquadTemplate& CUnit::GetSquadTemplate() const {
  KASSERT(gSideArena != nullptr);
  return gSideArena->GetSquadTemplate(mSquadTemplate);
}

void CUnit::Remove(int mode) {
  if (!gBattleMap) return;
  CBattleMap& map = *gBattleMap;
  MapTile& tile = map.GetTile(mTileX, mTileY);
  // The tile may hold another unit, which must stay.
  if (tile.unit == this) map.ClearUnitFromTile(this);
  if (mode == 0) return;
  if (tile.wreck == this) {
    tile.wreck = nullptr;
    // Runs after the wreck pointer is cleared, so the tile no longer refers to this unit's wreck.
    map.ResolveTerrainAt(mTileX, mTileY);
  }
  if (mode == 1) {
    mRemoved = 1;
  } else if (mode == 2) {
    mRemovalCountdown = 1;
  }
}
