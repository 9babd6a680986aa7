// The sight pass: run by the tick once after anything asked for it (an order, a step along a
// route, a reaction, a turn's start). It rebuilds both sides' sight from their units, then runs
// the after-sight scripts, builds the reaction queue, notes newly seen objects and enemies
// (which stop the selected unit), lets the computer rebuild its plans when asked, and refreshes
// the selection's display.
#include "battle/BattleDisplay.h"

#include "world/map/BattleMap.h"

namespace {

// Units that see and can be seen: alive, on the map and not loaded.
bool InSight(const CUnit& unit) { return !unit.mDead && !unit.IsCarried() && !unit.mRemoved; }

std::uint32_t SightByte(const MapTile& tile, std::int32_t side) {
  if (tile.unit && tile.unit->mForceVisible) return 1;
  return (tile.sight >> (8 * side)) & 0xFF;
}

}  // namespace

// both sides' sight from their units, then the after-sight scripts, the reaction queue, spotting
// and the computer's rebuild.
void CBattleDisplay::UpdateLineOfSight() {
  mRedraw = 1;
  ++mSightPasses;
  if (!mMap) return;
  if (!(mKeepSight && mSightHold)) {
    mMap->BeginSightPass();
    for (std::uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side) {
      const CSide& own = mSides[side];
      for (std::uint32_t i = 0; i < own.mUnitCount; ++i) {
        const CUnit& unit = own.mUnits[i];
        if (!InSight(unit)) continue;
        mMap->UpdateSightFrom(side, unit.mTileX, unit.mTileY, unit.GetSquadDef(esaLOS), unit.GetSquadDef(esaCoverLOS),
                              static_cast<std::uint32_t>(unit.GetSquadDef(esaViewFlags)));
      }
    }
    mMap->EndSightPass();
    // A unit whose ViewFlags hold 2 gives itself away: where the other side sees its tile as
    // terrain only, both sides see it.
    for (std::uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side) {
      const CSide& own = mSides[side];
      for (std::uint32_t i = 0; i < own.mUnitCount; ++i) {
        const CUnit& unit = own.mUnits[i];
        if (!InSight(unit) || !(unit.GetSquadDef(esaViewFlags) & 2) || !mMap->IsOnMap(unit.mTileX, unit.mTileY)) continue;
        MapTile& tile = mMap->GetTile(unit.mTileX, unit.mTileY);
        if (SightByte(tile, static_cast<std::int32_t>(1 - side)) == 2) tile.sight = (tile.sight & ~0xFFFFu) | 0x0101u;
      }
    }
  }

  PostLOSActions();
  mReactionRunning = 1;
  CheckReactions();
  mReactionRunning = 0;

  const std::int32_t mover = mSideToMove;
  bool newlySeen = false;
  if (mover >= 0 && mover < static_cast<std::int32_t>(MAX_BATTLE_SIDES)) {
    newlySeen = mMap->UpdateObjectsSeen(static_cast<std::uint32_t>(mover), static_cast<std::uint32_t>(StateViewingSide()));
    CSide& other = mSides[1 - mover];
    for (std::uint32_t i = 0; i < other.mUnitCount; ++i) {
      CUnit& unit = other.mUnits[i];
      if (!InSight(unit) || unit.mSpotted || !mMap->IsOnMap(unit.mTileX, unit.mTileY)) continue;
      if (SightByte(mMap->GetTile(unit.mTileX, unit.mTileY), mover) != 1) continue;
      unit.mSpotted = 1;
      newlySeen = true;
    }
  }
  if (mNoStop) newlySeen = false;

  if (!mAIRebuildRequested) {
    // A unit walking into view of new enemies stops, its steps not taken given back.
    if (newlySeen) {
      if (CUnit* selected = GetSelectedUnit()) selected->CancelRoute(true);
    }
  } else if (IsAITurn()) {
    mComputer.RebuildAI();
  }
  AfterLOS();
  mAIRebuildRequested = 0;
}
