// Tile operations of the battle screen that built-ins and the unit life cycle call: the tile
// test for squad templates and the rebuild of every tile's occupant and wreck from the units.
#include "battle/BattleDisplay.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

// Whether a unit of the template could not stand on the tile: a unit is there, or a wreck that the
// template may not share the tile with.
bool CBattleDisplay::IsTileBlocked(std::uint32_t templateIndex, std::int32_t x, std::int32_t y) {
  KASSERT(gSideArena != nullptr);
  if (!(templateIndex < gSideArena->mNumSquadTemplates)) KernelFatalError("index < mNumSquadTemplates", __FILE__, __LINE__);
  if (!mMap) return true;
  const MapTile& tile = mMap->GetTile(x, y);
  if (tile.unit) return true;
  return tile.wreck && gSideArena->GetSquadTemplate(templateIndex).GetSquadDef(esaBlocking) != 0;
}

// Every tile's occupant and wreck again from the units; the selection is cleared.
CBattleDisplay& CBattleDisplay::RebuildTileOccupancy() {
  mSelectedUnit = -1;
  if (!mMap) return *this;
  for (std::int32_t y = 0; y < mMap->GetHeight(); ++y) {
    for (std::int32_t x = 0; x < mMap->GetWidth(); ++x) {
      MapTile& tile = mMap->GetTile(x, y);
      tile.unit = nullptr;
      tile.wreck = nullptr;
    }
  }
  // Occupants first, so that no unit entering a tile clears a wreck; then the wrecks: a dead
  // blocking unit that is neither carried nor on its way off the map lies where it fell.
  // Carried units ride their carrier and hold no tile. A tile claimed twice (a state from
  // elsewhere) keeps its first unit.
  for (int pass = 0; pass < 2; ++pass) {
    for (CSide& side : mSides) {
      for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
        CUnit& unit = side.mUnits[i];
        if (unit.mRemoved || unit.IsCarried() || !mMap->IsOnMap(unit.mTileX, unit.mTileY)) continue;
        bool wreck = unit.mDead && unit.GetSquadDef(esaBlocking) != 0;
        if (wreck != (pass == 1) || (wreck && unit.mRemovalCountdown != 0)) continue;
        MapTile& tile = mMap->GetTile(unit.mTileX, unit.mTileY);
        CUnit*& slot = wreck ? tile.wreck : tile.unit;
        if (slot) {
          KernelWarning("Unit %d and unit %d both hold tile %d, %d", slot->GetId(), unit.GetId(), unit.mTileX, unit.mTileY);
          continue;
        }
        if (wreck) {
          slot = &unit;
        } else {
          mMap->PlaceUnit(&unit);
        }
      }
    }
  }
  for (std::int32_t y = 0; y < mMap->GetHeight(); ++y)
    for (std::int32_t x = 0; x < mMap->GetWidth(); ++x) mMap->ResolveTerrainAt(x, y);
  return *this;
}
